// The engine's questions as message boxes: the real box (caption, no icon,
// the three button sets), and the hand-over from another thread to the GUI
// thread and back.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <atomic>
#include <thread>

#include "ui/gui_prompt.h"
#include "ui/message_box.h"
#include "ui_test_main.h"

using namespace tessik;

Q_DECLARE_METATYPE(tessik::PromptButtons)
Q_DECLARE_METATYPE(tessik::PromptAnswer)

class GuiPromptTest : public QObject {
    Q_OBJECT
private slots:
    void realMessageBox_data() {
        QTest::addColumn<PromptButtons>("buttons");
        QTest::addColumn<int>("buttonCount");
        QTest::addColumn<int>("press");  // QMessageBox::StandardButton, 0 = close with Esc
        QTest::addColumn<PromptAnswer>("answer");
        QTest::newRow("retry") << PromptButtons::AbortRetryIgnore << 3 << int(QMessageBox::Retry) << PromptAnswer::Retry;
        QTest::newRow("ignore") << PromptButtons::AbortRetryIgnore << 3 << int(QMessageBox::Ignore) << PromptAnswer::Ignore;
        QTest::newRow("Esc aborts") << PromptButtons::AbortRetryIgnore << 3 << 0 << PromptAnswer::Abort;
        QTest::newRow("ok") << PromptButtons::OkCancel << 2 << int(QMessageBox::Ok) << PromptAnswer::Ok;
        QTest::newRow("Esc cancels") << PromptButtons::OkCancel << 2 << 0 << PromptAnswer::Cancel;
        QTest::newRow("ok alone") << PromptButtons::Ok << 1 << int(QMessageBox::Ok) << PromptAnswer::Ok;
    }
    void realMessageBox() {
        QFETCH(PromptButtons, buttons);
        QFETCH(int, buttonCount);
        QFETCH(int, press);
        QFETCH(PromptAnswer, answer);
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::Critical;
        int count = 0;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            count = static_cast<int>(box->buttons().size());
            if (press)
                box->button(static_cast<QMessageBox::StandardButton>(press))->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(ShowMessageBox(nullptr, QStringLiteral("/dst/f No space left on device"), buttons), answer);
        QCOMPARE(title, QCoreApplication::applicationName());
        QCOMPARE(text, QStringLiteral("/dst/f No space left on device"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(count, buttonCount);
    }

    void askFromAnotherThreadIsAnsweredOnTheGuiThread() {
        QWidget owner;
        std::thread::id shownOn;
        QString shownText;
        MessageBoxFn show = [&](QWidget* w, const QString& text, PromptButtons) {
            shownOn = std::this_thread::get_id();
            shownText = text;
            return w == &owner ? PromptAnswer::Retry : PromptAnswer::Abort;
        };
        CGuiPrompt prompt(&owner, &show);
        std::atomic<int> answer{0};
        std::thread asker([&] {
            answer = static_cast<int>(prompt.Ask("Can't Read Open File /src/データ", PromptButtons::AbortRetryIgnore));
        });
        QTRY_VERIFY(answer != 0);
        asker.join();
        QCOMPARE(answer.load(), static_cast<int>(PromptAnswer::Retry));
        QCOMPARE(shownOn, std::this_thread::get_id());
        QCOMPARE(shownText, QStringLiteral("Can't Read Open File /src/データ"));
    }

    void questionWhoseOwnerIsGoneStopsTheRun() {
        MessageBoxFn show = [](QWidget*, const QString&, PromptButtons) { return PromptAnswer::Ok; };
        auto* owner = new QWidget;
        CGuiPrompt prompt(owner, &show);
        std::atomic<int> answer{0};
        std::atomic<bool> asking{false};
        std::thread asker([&] {
            asking = true;
            answer = static_cast<int>(prompt.Ask("/dst/f Input/output error", PromptButtons::OkCancel));
        });
        // Waits without running the event loop, so the question is posted
        // but not delivered when its owner goes (or, should the thread be
        // slow, finds the owner already gone: the answer is the same).
        while (!asking) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        delete owner;  // drops the posted call unrun
        QCoreApplication::processEvents();
        asker.join();       // would hang if nobody answered
        QCOMPARE(answer.load(), static_cast<int>(PromptAnswer::Cancel));
        QCOMPARE(prompt.Ask("again", PromptButtons::AbortRetryIgnore), PromptAnswer::Abort);
    }
};

TESSIK_UI_TEST_MAIN(GuiPromptTest)
#include "gui_prompt_test.moc"
