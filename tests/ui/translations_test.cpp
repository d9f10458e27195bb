// Qt's own texts follow the desktop's language: on a Japanese desktop the
// message-box buttons are Japanese. Run with LC_ALL=ja_JP.UTF-8.
#include <QAbstractButton>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "ui/message_box.h"
#include "ui/translations.h"
#include "ui_test_main.h"

class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void japaneseDesktopGetsJapaneseButtons() {
        if (QLocale::system().language() != QLocale::Japanese)
            QSKIP("needs a Japanese locale in the environment (LC_ALL=ja_JP.UTF-8)");
        QVERIFY(tessik::InstallQtTranslations(*QCoreApplication::instance()));
        QStringList texts;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            for (QAbstractButton* b : box->buttons()) texts << b->text();
            box->button(QMessageBox::Cancel)->click();
        });
        QCOMPARE(tessik::ShowMessageBox(nullptr, QStringLiteral("text"), tessik::PromptButtons::OkCancel),
                 tessik::PromptAnswer::Cancel);
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts.join(u' ').contains(QStringLiteral("キャンセル")), qPrintable(texts.join(u' ')));
    }
};

TESSIK_UI_TEST_MAIN(TranslationsTest)
#include "translations_test.moc"
