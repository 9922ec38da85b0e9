#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QPushButton;

/// The sheet in which the three colours of the custom scheme are chosen. It edits a copy (the
/// stored custom colours when there are three, else the active scheme's) and hands it to
/// ThemeService only on "应用配色". A new primary colour also derives new secondary and tertiary
/// colours from it.
class CustomColorPickerDialog : public QWidget {
    Q_OBJECT
public:
    explicit CustomColorPickerDialog(QWidget *parent = nullptr);

    QColor selectedPrimary() const { return _selectedPrimary; }
    QColor selectedSecondary() const { return _selectedSecondary; }
    QColor selectedTertiary() const { return _selectedTertiary; }
    void setPrimary(const QColor &colour);
    void setSecondary(const QColor &colour);
    void setTertiary(const QColor &colour);
    void apply();

    /// Opens the sheet on the main window's modal layer.
    static void open();

Q_SIGNALS:
    void finished();

private:
    void refresh();

    QColor _selectedPrimary;
    QColor _selectedSecondary;
    QColor _selectedTertiary;
    QPushButton *m_swatches[3] = {};
    QWidget *m_blocks[3] = {};
    QPushButton *m_apply = nullptr;
};
