#pragma once

#include <QString>

/// The route names of the application and the helpers that build the ones with a parameter.
/// Every feature opens another screen by one of these names.
namespace Routes {

inline const QString splash = QStringLiteral("/splash");
inline const QString ttsTextReader = QStringLiteral("/text-tts-reader");
inline const QString walkman = QStringLiteral("/walkman");
inline const QString termsAgreement = QStringLiteral("/terms-agreement");
inline const QString home = QStringLiteral("/home");
inline const QString grammar = QStringLiteral("/grammar");
inline const QString dev = QStringLiteral("/dev");
inline const QString settings = QStringLiteral("/settings");
inline const QString studySettings = QStringLiteral("/study-settings");
inline const QString deleteAccountFlow = QStringLiteral("/delete-account-flow");
inline const QString switchLanguage = QStringLiteral("/switchLanguage");
inline const QString announcementDetail = QStringLiteral("/announcementDetail/:id");
inline const QString announcement = QStringLiteral("/announcement");
inline const QString vocabularyStore = QStringLiteral("/vocabulary/store");
inline const QString grammarDetail = QStringLiteral("/grammarDetail/:id");
inline const QString grammarTest = QStringLiteral("/grammarTest/:id");
inline const QString traditionalLearning = QStringLiteral("/traditionalLearning");
inline const QString flashcardLearning = QStringLiteral("/flashcardLearning");
inline const QString progressiveLearning = QStringLiteral("/progressive-learning/:vocabularyBookId");
inline const QString wordbookWords = QStringLiteral("/wordbook-words");
inline const QString handwriting = QStringLiteral("/handwriting");
inline const QString handwritingPractice = QStringLiteral("/handwriting/practice");
inline const QString stress = QStringLiteral("/stress");
inline const QString declension = QStringLiteral("/declension");
inline const QString morphologyAnalysis = QStringLiteral("/morphology-analysis");
inline const QString dialectMap = QStringLiteral("/dialect-map");
inline const QString alphabet = QStringLiteral("/alphabet");
inline const QString listeningTraining = QStringLiteral("/listening-training");
inline const QString readingDetail = QStringLiteral("/reading/detail");
inline const QString dictionary = QStringLiteral("/dictionary");
inline const QString profileEdit = QStringLiteral("/mine/profile-edit");
inline const QString changeEmail = QStringLiteral("/change-email");
inline const QString about = QStringLiteral("/about");
inline const QString help = QStringLiteral("/help");
inline const QString invite = QStringLiteral("/invite");
inline const QString myAudio = QStringLiteral("/my-audio");
inline const QString learningStatistics = QStringLiteral("/learning-statistics");
inline const QString login = QStringLiteral("/login");
inline const QString registerPage = QStringLiteral("/register");
inline const QString retrievePw = QStringLiteral("/retrievePw");
inline const QString completeInfo = QStringLiteral("/completeInfo");
inline const QString favorites = QStringLiteral("/favorites");
inline const QString customWordbookManageWords = QStringLiteral("/customWordbookManageWords");
inline const QString pronunciation = QStringLiteral("/pronunciation");
inline const QString pronunciationCombination = QStringLiteral("/pronunciation/combination");
inline const QString pronunciationRules = QStringLiteral("/pronunciation/rules");
inline const QString pronunciationPractice = QStringLiteral("/pronunciation/practice");
inline const QString pronunciationRuleDetail = QStringLiteral("/pronunciation/rule/:id");
inline const QString learningRecord = QStringLiteral("/learning-record");
inline const QString learningRecordDetail = QStringLiteral("/learning-record/detail");
inline const QString bookResources = QStringLiteral("/book-resources");
inline const QString questMap = QStringLiteral("/quest-map");
inline const QString questLearning = QStringLiteral("/quest-learning");
inline const QString textCheck = QStringLiteral("/text-check");
inline const QString translate = QStringLiteral("/translate");
inline const QString radio = QStringLiteral("/radio");
inline const QString radioDetail = QStringLiteral("/radio/detail");
inline const QString epubReader = QStringLiteral("/epub-reader");
inline const QString epubReaderView = QStringLiteral("/epub-reader/view");
inline const QString wordGames = QStringLiteral("/word-games");
inline const QString checkIn = QStringLiteral("/check-in");
inline const QString pastActivityRecords = QStringLiteral("/check-in/past-activity-records");

/// The developer tools' own pages (outside the navigation vocabulary above). The log viewer takes
/// the file's path as its arguments or as the query parameter "filePath".
inline const QString devLog = QStringLiteral("/dev/log");
inline const QString devTestInput = QStringLiteral("/dev/test-input");
inline const QString devTtsTest = QStringLiteral("/dev/tts-test");

/// The page for locations outside the table.
inline const QString notFound = QStringLiteral("/404");

/// "/login?then=<target>", the target encoded as one URI query component: a space becomes "+",
/// and "/", "?", "=", "&" (with every other reserved character) are percent-encoded.
QString loginThen(const QString &target);
/// Whether `then` of "/login" may be opened after signing in: only the locations that a guard
/// sends a signed-out learner away from (their query kept), never a page a link merely names.
bool isLoginThenTarget(const QString &location);
/// "/announcementDetail/<id>", the id percent-encoded as one path segment.
QString announcementDetailWithId(const QString &id);
QString grammarDetailWithId(const QString &id);
QString progressiveLearningWithId(const QString &vocabularyBookId);

} // namespace Routes
