#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class CustomLoading;
class DevController;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

/// The developer tools page "Dev日志页面": one scrolling list of log files, server switch,
/// version, holiday override, speech tests, upload test, preference wipe, network addresses and
/// effect triggers, under a loading overlay while logs are deleted. It holds no state: the list
/// is rebuilt from DevController whenever its log list, server selection, version or speech-test
/// flag changes.
class DevPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString logRowTitle = QStringLiteral("日志文件 (点击查看，长按分享发送)");
    static constexpr int longPressMs = 500;

    explicit DevPage(QWidget *parent = nullptr);

    /// The registered controller; throws fw::ServiceNotFound when there is none.
    static DevController &controller();

    QScrollArea *scrollArea() const { return m_scroll; }
    CustomLoading *loading() const { return m_loading; }
    /// The first button of the list whose label is `label`, or null.
    QAbstractButton *button(const QString &label) const;
    /// Every button of the list, top to bottom.
    QList<QAbstractButton *> buttons() const;
    /// The texts of the log entry rows as shown, top to bottom.
    QStringList logEntryNames() const;
    bool hasLogRow() const;
    QString hostText() const;
    QString ipv4Line() const;
    QString ttsStatusText() const;
    QStringList ttsCacheLines() const;
    /// How many times the list was built.
    int buildCount() const { return m_builds; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _buildList();
    QWidget *_item(const QList<QString> &paths);
    QWidget *_avatarWidgets();
    QWidget *showIpv4Text();
    QWidget *showTtsCache();
    QAbstractButton *_buildHolidayChip(const QString &label, const QString &holidayName);
    QWidget *holidayBox();
    QWidget *ttsBox();
    void placeLoading();
    void applyPageBackground();

    QScrollArea *m_scroll = nullptr;
    CustomLoading *m_loading = nullptr;
    QWidget *m_body = nullptr;
    QPointer<QWidget> m_list;
    int m_builds = 0;
};
