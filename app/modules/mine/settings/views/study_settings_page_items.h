#pragma once

#include <QWidget>

class StudySettingsController;

/// One builder per item of the study settings screen. Items look the controller and the
/// app-wide services up when they are built; an item whose service is not registered is an
/// empty zero-size widget.
class StudySettingsPageItems {
    friend class StudySettingsPageLayout;

public:
    /// "HH:MM" with both parts left-filled with "0".
    static QString formatTime(int hour, int minute);

private:
    // Learning features, in screen order.
    static QWidget *_buildRandomModeToggle(StudySettingsController &c);
    static QWidget *_buildPreviewPageToggle(StudySettingsController &c);
    static QWidget *_buildTraditionalQuestionMuteToggle(StudySettingsController &c);
    static QWidget *_buildFlashcardFrontMuteToggle(StudySettingsController &c);
    static QWidget *_buildTraditionalLetterReplacementToggle(StudySettingsController &c);
    static QWidget *_buildWrongWordsReviewToggle(StudySettingsController &c);
    static QWidget *_buildFlashcardFrontShowChineseToggle(StudySettingsController &c);
    static QWidget *_buildFlashcardWrongWordsReviewToggle(StudySettingsController &c);
    static QWidget *_buildSimultaneousAudioToggle(StudySettingsController &c);
    static QWidget *_buildSpellingStageToggle(StudySettingsController &c);
    static QWidget *_buildProgressiveSpellingSkipToggle(StudySettingsController &c);
    static QWidget *_buildProgressiveSentenceSkipToggle(StudySettingsController &c);
    static QWidget *_buildProgressiveSpellingKeyboardToggle(StudySettingsController &c);
    static QWidget *_buildListeningSpellingModeToggle(StudySettingsController &c);
    static QWidget *_buildProgressivePreviewTranslationToggle(StudySettingsController &c);
    static QWidget *_buildMorphologyAnalysisToggle(StudySettingsController &c);
    static QWidget *_buildPronunciationSharingToggle(StudySettingsController &c);
    static QWidget *_buildCaseRelationToggle(StudySettingsController &c);
    static QWidget *_buildWordNoteToggle(StudySettingsController &c);
    static QWidget *_buildQianyiXTabToggle(StudySettingsController &c);
    static QWidget *_buildBkrsTabToggle(StudySettingsController &c);
    static QWidget *_buildFollowReadingToggle(StudySettingsController &c);

    // Notifications and home screen.
    static QWidget *_buildGreetingBannerToggle();
    static QWidget *_buildMarketingPosterToggle();
    static QWidget *_buildBadgeNotificationToggle();
    static QWidget *_buildStudyReminderSettings();
    static QWidget *_buildRetentionNotificationToggle();
    static void _showTimePicker(int hour, int minute);

    static QWidget *_buildClearCacheTile(QWidget *page);
};
