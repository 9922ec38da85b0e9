// Texts of the feedback form and the developer code dialog follow the text scale, including a
// change while they are open, and a field keeps room for what it shows.
#include "support/app_harness.h"

#include "framework/container.h"
#include "global/services/font_size_service.h"
#include "modules/settings/about/developer_access_dialog.h"
#include "modules/settings/help/feedback/feedback_page.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <memory>

namespace {

class SettingsTextScaleTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        startPrefs();
        fonts = &fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
        testsupport::spinEvents(10);
        atTearDown([] { fw::Container::instance().remove<FontSizeService>({}, true); });
    }

    void setScale(qreal scale)
    {
        runTask(fonts->setFontSizeValue(scale));
        testsupport::spinEvents(10);
    }

    FontSizeService *fonts = nullptr;
};

struct ScaledText {
    const char *what;
    qreal basePixels;
    std::function<QWidget *()> find;
};

} // namespace

TEST_F(SettingsTextScaleTest, FeedbackFormAndDeveloperCodeFieldTakeTheScaleWhileOpen)
{
    FeedbackPage feedback;
    feedback.resize(420, 900);
    feedback.show();
    DeveloperAccessDialog developer;
    developer.show();
    testsupport::spinEvents(10);

    const ScaledText cases[] = {
        { "feedback chip", 14, [&]() -> QWidget * { return feedback.chips().value(0); } },
        { "feedback text", 14, [&]() -> QWidget * { return feedback.contentInput(); } },
        { "developer code", 15, [&]() -> QWidget * { return developer.field(); } },
    };
    for (qreal scale : { 1.0, 1.6, 0.75 }) {
        setScale(scale);
        for (const ScaledText &c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << scale);
            QWidget *w = c.find();
            ASSERT_NE(w, nullptr);
            // A style sheet that names a size wins over the widget's font: this reads what is drawn.
            w->ensurePolished();
            EXPECT_EQ(w->font().pixelSize(), qRound(c.basePixels * scale));
        }
        // Six lines of the scaled text still fit the feedback field.
        QPlainTextEdit *text = feedback.contentInput();
        EXPECT_GE(text->height(), 6 * QFontMetrics(text->font()).lineSpacing()) << scale;
    }
}
