/*
 * Checks that Qt's own file dialog changes language together with the app. The helper builds a
 * widget-based dialog, never shows it, and collects the texts of its buttons and labels; the test
 * compares them after a start in Chinese, after a switch to English and after the switch back. The
 * switches go through the language page, so the path from the row click to the installed Qt
 * catalogues is covered as well.
 */
#include "routes/routes_fixture.h"

#include "config/routes.h"
#include "modules/switch_language/language_option_row.h"
#include "modules/switch_language/language_page.h"
#include "translations/qt_translations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

using testsupport::spinEvents;
using testsupport::waitUntil;

namespace {

/// The texts of a widget-based file dialog for opening a file: its buttons and field labels.
struct FileDialogTexts {
    // A text stays empty when its button or label is not found, and the comparison then fails
    // instead of crashing.
    QString open;
    QString cancel;
    QString lookIn;
    QString fileName;
    QString fileType;
};

FileDialogTexts openFileDialogTexts()
{
    // A new dialog for each reading, so its texts come from the translations installed at that
    // moment.
    QFileDialog dialog;
    // A native dialog has no child widgets to search, so the widget version is forced before the
    // lookups. Open mode is what gives the box its Open button.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    FileDialogTexts texts;
    if (auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))) {
        if (QPushButton *open = box->button(QDialogButtonBox::Open))
            texts.open = open->text();
        if (QPushButton *cancel = box->button(QDialogButtonBox::Cancel))
            texts.cancel = cancel->text();
    }
    // The names passed in are the object names inside Qt's dialog; if Qt renamed them, the texts
    // would come back empty.
    const auto label = [&](const char *name) {
        auto *found = dialog.findChild<QLabel *>(QString::fromLatin1(name));
        return found ? found->text() : QString();
    };
    texts.lookIn = label("lookInLabel");
    texts.fileName = label("fileNameLabel");
    texts.fileType = label("fileTypeLabel");
    return texts;
}

} // namespace

class QtDialogsLanguageTest : public RoutesFixture {
protected:
    // Replaces the whole route stack, so it works from whatever page is current. A failed ASSERT
    // only leaves this helper, and the test itself goes on.
    void pick(LanguageType type)
    {
        replaceAll(Routes::switchLanguage);
        ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::switchLanguage; }));
        auto *page = qobject_cast<LanguagePage *>(nav().currentPage());
        ASSERT_NE(page, nullptr);
        page->row(type)->click();
        spinEvents(0);
    }
};

// Qt's own file dialog speaks the interface language from start-up on, and follows a switch made
// on the language page, both ways.
TEST_F(QtDialogsLanguageTest, FileDialogSpeaksTheInterfaceLanguage)
{
    const FileDialogTexts chinese{ QStringLiteral("打开(&O)"), QStringLiteral("取消"), QStringLiteral("查找范围："),
        QStringLiteral("文件名称(&N)："), QStringLiteral("文件类型：") };
    const FileDialogTexts english{ QStringLiteral("&Open"), QStringLiteral("Cancel"), QStringLiteral("Look in:"),
        QStringLiteral("File &name:"), QStringLiteral("Files of type:") };
    // Compared as UTF-8 strings so that a failure prints the texts readably.
    const auto expectTexts = [](const FileDialogTexts &want) {
        const FileDialogTexts got = openFileDialogTexts();
        EXPECT_EQ(got.open.toStdString(), want.open.toStdString());
        EXPECT_EQ(got.cancel.toStdString(), want.cancel.toStdString());
        EXPECT_EQ(got.lookIn.toStdString(), want.lookIn.toStdString());
        EXPECT_EQ(got.fileName.toStdString(), want.fileName.toStdString());
        EXPECT_EQ(got.fileType.toStdString(), want.fileType.toStdString());
    };

    // Stored before the start, as the first check is about the language chosen at start-up.
    runTask(sp->setString(QStringLiteral("locale"), QStringLiteral("cn")));
    startApp();
    {
        SCOPED_TRACE("started in Chinese");
        expectTexts(chinese);
        EXPECT_TRUE(QtTranslations::installed().contains(QStringLiteral("qtbase_zh_CN")));
    }
    pick(LanguageType::en);
    {
        SCOPED_TRACE("switched to English");
        expectTexts(english);
        // English is the language of Qt's source texts, so no catalogue may remain installed.
        EXPECT_EQ(QtTranslations::installed(), QStringList());
    }
    pick(LanguageType::cn);
    {
        SCOPED_TRACE("back to Chinese");
        expectTexts(chinese);
        // The catalogues of the language before are replaced, not stacked.
        EXPECT_EQ(QtTranslations::installed().count(QStringLiteral("qtbase_zh_CN")), 1);
    }
}
