// The engine's questions as message boxes: the real box (caption, no icon,
// the three button sets), and the hand-over from another thread to the GUI
// thread and back.
#include <QAbstractButton>
#include <QCheckBox>
#include <QTextEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "ui/gui_prompt.h"
#include "ui/message_box.h"
#include "ui_logic/rest_of_run.h"
#include "ui_test_main.h"

using namespace tessik;

// Drives message boxes and questions asked from worker threads. Where a real box is shown, the
// call blocks in the box's own event loop, so a timer armed beforehand presses the buttons and
// copies what it saw into locals, compared once the box has closed. Where a worker thread asks,
// the test thread has to keep its event loop running until an answer is flagged and may join only
// then; the case of the deleted owner holds the loop back on purpose. The two declarations let the
// enums serve as columns of test data.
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
        // A press of 0 makes the timer send Esc instead of looking up a button, so this row
        // expects Abort from the three-button set, while the same key gives Cancel for OkCancel
        // below.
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
        // Starts as an icon the box must not have: if the timer never reached the box, the check
        // for NoIcon fails instead of passing by default.
        QMessageBox::Icon icon = QMessageBox::Critical;
        int count = 0;
        // Must be armed before ShowMessageBox, which returns only after the box is closed; the
        // lambda runs inside that call, so capturing the locals by reference is sound.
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
        // Without an owner there is no window title to take, so the caption falls back to the
        // application's name.
        QCOMPARE(title, QCoreApplication::applicationName());
        QCOMPARE(text, QStringLiteral("/dst/f No space left on device"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(count, buttonCount);
    }

    // Enter presses the default button: the first of the set, but Cancel for
    // the question before a large deletion; the caption is the owner's title.
    void enterPressesTheDefaultButton_data() {
        QTest::addColumn<bool>("cancelDefault");
        QTest::addColumn<PromptAnswer>("answer");
        QTest::newRow("a failure: OK") << false << PromptAnswer::Ok;
        QTest::newRow("a large deletion: Cancel") << true << PromptAnswer::Cancel;
    }
    void enterPressesTheDefaultButton() {
        QFETCH(bool, cancelDefault);
        QFETCH(PromptAnswer, answer);
        QWidget owner;
        owner.setWindowTitle(QStringLiteral("Tessik"));
        QString title;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            title = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Return);
        });
        const QString text = QStringLiteral("Delete them?");
        // The three-argument call is kept apart so that the default button of the set itself is
        // tested: OK without a fourth argument, Cancel with it.
        const PromptAnswer got = cancelDefault
                                     ? ShowMessageBox(&owner, text, PromptButtons::OkCancel, PromptAnswer::Cancel)
                                     : ShowMessageBox(&owner, text, PromptButtons::OkCancel);
        QCOMPARE(got, answer);
        QCOMPARE(title, QStringLiteral("Tessik"));
    }

    // Thirty failures of one kind from the copy thread: the real box asks
    // once, the check box ticked with Ignore; the rest are answered without
    // a box, another kind of question is still asked, and a new run asks
    // again.
    void sameForTheRestOfTheRunAsksOncePerKind() {
        QWidget owner;
        // The lambda fits ShowMessageBox, which also takes a default answer, to the three-argument
        // function type. Both functions are handed to the prompt by address, so they are declared
        // before it and outlive it.
        MessageBoxFn show = [](QWidget* w, const QString& text, PromptButtons buttons) {
            return ShowMessageBox(w, text, buttons);
        };
        QuestionBoxFn question = ShowQuestionBox;
        CGuiPrompt gui(&owner, &show, &question);
        CRestOfRunPrompt prompt(gui);
        QStringList shown;
        // Repeats, because the questions come from another thread at times not known here; each
        // tick looks for a box that is open.
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box may still be the active one at the next tick after its click. The property
            // marks it as handled, so no question is recorded or clicked twice.
            if (!box || box->property("answered").toBool()) return;
            box->setProperty("answered", true);
            shown << box->text();
            auto* rest = box->findChild<QCheckBox*>(QLatin1String(kSameForRestName));
            QVERIFY(rest);
            QVERIFY(!rest->isChecked());  // each question starts unticked
            rest->setChecked(true);
            // The text tells the button set: those starting with a path come with OkCancel and get
            // OK, the "Can't Read" ones get Ignore.
            box->button(box->text().startsWith(u'/') ? QMessageBox::Ok : QMessageBox::Ignore)->click();
        });
        clicker.start(20);
        // Needs no lock: only the asking thread appends, and this thread reads after the join.
        std::vector<PromptAnswer> answers;
        std::atomic<bool> done{false};
        // Asks 32 questions of two kinds: f0 to f29 differ only in the path, then g and h share
        // one failure. Two boxes are expected, for f0 and g; the other 30 answers come from the
        // remembered ones.
        auto askAll = [&] {
            for (int i = 0; i < 30; ++i)
                answers.push_back(prompt.Ask("Can't Read Open File /src/f" + std::to_string(i), PromptButtons::AbortRetryIgnore));
            answers.push_back(prompt.Ask("/dst/g No space left on device", PromptButtons::OkCancel));
            answers.push_back(prompt.Ask("/dst/h No space left on device", PromptButtons::OkCancel));
            done = true;
        };
        std::thread asker(askAll);
        // Runs the event loop while waiting, which the worker's questions need to be shown.
        // Joining straight away would leave each thread waiting for the other.
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        asker.join();
        QCOMPARE(shown, (QStringList{QStringLiteral("Can't Read Open File /src/f0"),
                                     QStringLiteral("/dst/g No space left on device")}));
        QCOMPARE(answers.size(), std::size_t(32));
        for (std::size_t i = 0; i < 30; ++i) QCOMPARE(answers[i], PromptAnswer::Ignore);
        // Index 30 is the answer clicked in the box for g; index 31 is h, answered from memory.
        QCOMPARE(answers[31], PromptAnswer::Ok);

        // Forgets the remembered answers, so the very text asked first before must bring up a box
        // again. The asking thread has been joined, so nothing else is using the prompt.
        prompt.Clear();  // the next run
        shown.clear();
        done = false;
        std::thread again([&] {
            answers.push_back(prompt.Ask("Can't Read Open File /src/f0", PromptButtons::AbortRetryIgnore));
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        again.join();
        QCOMPARE(shown.size(), 1);
    }

    // A report cut short in the box offers the whole of it as details: a
    // read-only text that scrolls and can be selected and copied.
    void longReportIsOfferedWhole() {
        QString details;
        bool readOnly = false;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            details = box->detailedText();
            // The message box keeps its details in a text edit of its own, found here by type;
            // readOnly stays false if there is none.
            if (auto* field = box->findChild<QTextEdit*>()) readOnly = field->isReadOnly();
            box->button(QMessageBox::Ok)->click();
        });
        ShowReportBox(nullptr, QStringLiteral("Passed over:\n/a\n… and 1 more"), QStringLiteral("Passed over:\n/a\n/b"));
        QCOMPARE(details, QStringLiteral("Passed over:\n/a\n/b"));
        QVERIFY(readOnly);
    }

    void askFromAnotherThreadIsAnsweredOnTheGuiThread() {
        QWidget owner;
        std::thread::id shownOn;
        QString shownText;
        MessageBoxFn show = [&](QWidget* w, const QString& text, PromptButtons) {
            shownOn = std::this_thread::get_id();
            shownText = text;
            // Retry is returned only for the right owner, so the answer compared below also proves
            // which widget was passed on.
            return w == &owner ? PromptAnswer::Retry : PromptAnswer::Abort;
        };
        CGuiPrompt prompt(&owner, &show);
        // Zero stands for "not answered yet", so the wait below relies on Retry having a value
        // other than zero.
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
        // Would answer OK if it were ever called, so the Cancel expected below shows that the
        // answer did not come from a box.
        MessageBoxFn show = [](QWidget*, const QString&, PromptButtons) { return PromptAnswer::Ok; };
        auto* owner = new QWidget;
        CGuiPrompt prompt(owner, &show);
        std::atomic<int> answer{0};
        std::promise<void> posted;
        // Set before the thread starts, so the worker sees it. A promise can be fulfilled only
        // once: the last question, asked after the owner is gone, must not call this again.
        prompt.m_fnPosted = [&posted] { posted.set_value(); };
        std::thread asker([&] {
            answer = static_cast<int>(prompt.Ask("/dst/f Input/output error", PromptButtons::OkCancel));
        });
        // Waits without running the event loop, so the question is posted
        // but not delivered when its owner goes.
        const bool wasPosted = posted.get_future().wait_for(std::chrono::minutes(1)) == std::future_status::ready;
        delete owner;  // drops the posted call unrun
        QCoreApplication::processEvents();
        asker.join();       // would hang if nobody answered
        QVERIFY(wasPosted);
        QCOMPARE(answer.load(), static_cast<int>(PromptAnswer::Cancel));
        // Asked on this thread with the owner already gone: it must return at once, and with
        // Abort, since this button set has no Cancel.
        QCOMPARE(prompt.Ask("again", PromptButtons::AbortRetryIgnore), PromptAnswer::Abort);
    }
};

TESSIK_UI_TEST_MAIN(GuiPromptTest)
#include "gui_prompt_test.moc"
