#pragma once

#include "modules/mine/services/gender_icons.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

/// The line icons of the profile, account-deletion, feedback, help and about screens, drawn on a
/// 24-unit grid (no icon font ships with the app).
enum class ProfileGlyph {
    person, phone, mail, fingerprint, qrCode, personAdd, flame, lockReset, deleteForever, camera, chevronRight,
    copy, search, searchOff, close, edit, inbox, chart, admin, send, contact, group, globe, supportAgent,
    briefcase, heart, musicNote, info, error, female, male, transgender, face, childCare, elderly, helpOutline,
    rocket, psychology, pets, forest, security, star, school, palette, gamepad, key, lock, shield, eye, eyeOff,
};

class ProfileGlyphPainter {
public:
    /// Paints `glyph` centred in `box` (the smaller side is the icon size).
    static void paint(QPainter &painter, ProfileGlyph glyph, const QRectF &box, const QColor &colour);
    /// The glyph drawn for a gender option's icon.
    static ProfileGlyph forGender(GenderIcon icon);
};

/// A ProfileGlyph as a fixed-size picture.
class ProfileIcon : public QWidget {
    Q_OBJECT
public:
    ProfileIcon(ProfileGlyph glyph, int size, QColor colour, QWidget *parent = nullptr);
    void setGlyph(ProfileGlyph glyph);
    void setColour(const QColor &colour);
    ProfileGlyph glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProfileGlyph m_glyph;
    QColor m_colour;
};
