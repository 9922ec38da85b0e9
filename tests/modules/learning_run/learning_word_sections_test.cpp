/*
 * Checks that a word's recordings section follows the pronunciation-sharing setting while the
 * built sections stay in place. The fixture starts the app harness and makes sure the container
 * holds a StudySettingsController; the test flips its setting and looks at the widgets after a
 * turn of the event loop. Sections added to the host's layout are owned by the host, while those
 * built without one are deleted by hand.
 */
#include "support/app_harness.h"

#include "framework/container.h"
#include "global/services/study_settings_controller.h"
#include "modules/learning_run/learning_word_sections.h"
#include "modules/word_actions/word_pronunciation_tab.h"

#include <QVBoxLayout>

#include <memory>

namespace {

class LearningWordSectionsTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        quietUi();
        auto &c = fw::Container::instance();
        // A controller that is already registered is used as it stands; only a missing one is put
        // in, so `settings` points at the container's own instance either way.
        if (!c.isRegistered<StudySettingsController>())
            c.put<StudySettingsController>(std::make_unique<StudySettingsController>(), {}, true);
        settings = &c.find<StudySettingsController>();
        atTearDown([] {
            auto &c = fw::Container::instance();
            if (c.isRegistered<StudySettingsController>())
                c.remove<StudySettingsController>({}, true);
        });
    }

    StudySettingsController *settings = nullptr;
};

TEST_F(LearningWordSectionsTest, TheRecordingsFollowTheSharingSettingWithoutARebuild)
{
    // From true the section goes shown, hidden, shown, hidden. From false it goes hidden, shown,
    // shown, hidden, so there the later set(true) changes nothing and must not disturb the
    // section.
    for (const bool startsOn : { true, false }) {
        SCOPED_TRACE(startsOn);
        settings->isPronunciationSharingEnabled.set(startsOn);
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        const LearningWordSections sections
            = LearningWordSections::build({ QStringLiteral("дом"), QStringLiteral("ru"), {}, QStringLiteral("w7") });
        ASSERT_NE(sections.recordings, nullptr) << "a word with an id has the section, shown or not";
        for (QWidget *section : sections.inOrder())
            column->addWidget(section);
        host.resize(400, 600);
        host.show();
        testsupport::spinEvents(0);
        // Searched afresh at each call, because the tab need not exist before sharing is first on.
        const auto tab = [&] { return host.findChild<WordPronunciationTab *>(); };
        EXPECT_EQ(sections.recordings->isVisibleTo(&host), startsOn);
        EXPECT_EQ(tab() != nullptr, startsOn) << "nothing is fetched while sharing is off";

        settings->isPronunciationSharingEnabled.set(!startsOn);
        testsupport::spinEvents(0);
        EXPECT_EQ(sections.recordings->isVisibleTo(&host), !startsOn);
        settings->isPronunciationSharingEnabled.set(true);
        testsupport::spinEvents(0);
        EXPECT_TRUE(sections.recordings->isVisibleTo(&host));
        ASSERT_NE(tab(), nullptr);
        EXPECT_EQ(tab()->objectName(), QStringLiteral("pronunciation_w7"));
        EXPECT_LE(tab()->maximumHeight(), 350);
        settings->isPronunciationSharingEnabled.set(false);
        testsupport::spinEvents(0);
        EXPECT_FALSE(sections.recordings->isVisibleTo(&host)) << "switching sharing off hides it at once";
    }
    const LearningWordSections bare = LearningWordSections::build({ QStringLiteral("дом") });
    EXPECT_EQ(bare.recordings, nullptr) << "no id, no recordings";
    // These sections were never added to a layout, so no parent deletes them.
    qDeleteAll(bare.inOrder());
}

} // namespace
