/*
 * Replaces colours of the theme being left with their counterparts in the other theme, in widgets
 * that already exist. carryAll walks down from the top-level windows, and carry handles a widget's
 * palette, style sheet and colour properties before it goes to the children. All three ask
 * ThemeCarry::carried, which looks up the exact colour by role, first in the pairs declared by the
 * widgets on the current path, innermost first, then in the design tokens. usePairs and
 * keepColours only leave a mark for the next carry, so they must be called before it.
 */
#include "design/theme_carry.h"

#include "design/design_tokens.h"
#include "design/scaled_css.h"
#include "design/theme_watch.h"

#include <QApplication>
#include <QBrush>
#include <QHash>
#include <QMetaProperty>
#include <QPalette>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

constexpr const char *kKeep = "_themeCarryKeep";

struct Pairs {
    // Per role and theme: a colour of that theme to its counterpart, or none where two pairs
    // disagree (such a colour cannot be told apart and stays).
    QHash<QRgb, std::optional<QRgb>> to[3][2];
};

int roleIndex(ThemeCarry::Role role)
{
    return int(role);
}

// Adds one direction of a pair. The same counterpart twice changes nothing; a different one turns
// the entry into none, and it stays none whatever comes later: A to B, then A to C, then A to B
// again leaves A without a counterpart.
void put(Pairs &pairs, ThemeCarry::Role role, bool fromDark, QRgb from, QRgb to)
{
    auto &map = pairs.to[roleIndex(role)][fromDark ? 1 : 0];
    const auto known = map.constFind(from);
    if (known == map.cend())
        map.insert(from, to);
    else if (*known && **known != to)
        map.insert(from, std::nullopt);
}

void putPair(Pairs &pairs, const QColor &light, const QColor &dark, ThemeCarry::Role role)
{
    // A token alike in both themes is not entered at all, so it cannot clash with another pair
    // that shares its colour.
    if (light.rgba() == dark.rgba())
        return;
    // One pair fills both directions: light L and dark D give L to D in the light map and D to L
    // in the dark one.
    put(pairs, role, false, light.rgba(), dark.rgba());
    put(pairs, role, true, dark.rgba(), light.rgba());
    // The dark lines are white at a low opacity, which dark surfaces also lay over themselves
    // as a plain tint: as a fill they are carried from the light theme only.
    if (role == ThemeCarry::Role::line)
        put(pairs, ThemeCarry::Role::surface, false, light.rgba(), dark.rgba());
}

Pairs &pairs()
{
    // Filled at first use and kept for the life of the process, so the token colours are read only
    // once.
    static Pairs all = [] {
        Pairs p;
        using Role = ThemeCarry::Role;
        putPair(p, DesignTokens::mainText(false), DesignTokens::mainText(true), Role::ink);
        putPair(p, DesignTokens::secondaryText(false), DesignTokens::secondaryText(true), Role::ink);
        putPair(p, DesignTokens::pageBackground(false), DesignTokens::pageBackground(true), Role::surface);
        putPair(p, DesignTokens::cardColor(false), DesignTokens::cardColor(true), Role::surface);
        putPair(p, DesignTokens::floatingSurface(false), DesignTokens::floatingSurface(true), Role::surface);
        putPair(p, DesignTokens::cardBorder(false), DesignTokens::cardBorder(true), Role::line);
        putPair(p, DesignTokens::divider(false), DesignTokens::divider(true), Role::line);
        putPair(p, DesignTokens::getThemeBorderColor(false), DesignTokens::getThemeBorderColor(true), Role::line);
        return p;
    }();
    return all;
}

// The pairs of the palettes the widgets being carried declared, innermost first.
QList<const Pairs *> &scopes()
{
    // The stack holds plain pointers into the sets that declared() owns, so a set must stay
    // declared while its widget is being carried.
    static QList<const Pairs *> stack;
    return stack;
}

QHash<const QObject *, std::shared_ptr<Pairs>> &declared()
{
    static QHash<const QObject *, std::shared_ptr<Pairs>> all;
    return all;
}

// The outer optional tells whether this set knows the colour, the inner one whether it has a
// counterpart. Known without a counterpart means that pairs disagree, and that is an answer too.
std::optional<std::optional<QRgb>> lookUpIn(const Pairs &in, QRgb colour, bool fromDark, ThemeCarry::Role role)
{
    const auto &map = in.to[roleIndex(role)][fromDark ? 1 : 0];
    const auto found = map.constFind(colour);
    if (found != map.cend())
        return *found;
    return std::nullopt;
}

std::optional<QRgb> lookUp(QRgb colour, bool fromDark, ThemeCarry::Role role)
{
    const QList<const Pairs *> &stack = scopes();
    // The first set that knows the colour decides, even when its answer is none: a clash in a
    // widget's own pairs is not settled by the tokens.
    for (auto it = stack.crbegin(); it != stack.crend(); ++it)
        if (const auto found = lookUpIn(**it, colour, fromDark, role))
            return *found;
    if (const auto found = lookUpIn(pairs(), colour, fromDark, role))
        return *found;
    // A line may be drawn in a surface's colour (a border the colour of the card).
    if (role == ThemeCarry::Role::line)
        return lookUp(colour, fromDark, ThemeCarry::Role::surface);
    return std::nullopt;
}

// Colour literals of a style sheet, and the declaration each sits in.
const QRegularExpression &declarationPattern()
{
    // Selectors such as "QPushButton:hover" match as well, with "hover" as the value; that holds
    // no colour literal and so passes through unchanged.
    static const QRegularExpression pattern(QStringLiteral(R"(([A-Za-z-]+)\s*:\s*([^;{}]*))"));
    return pattern;
}

const QRegularExpression &colourPattern()
{
    // The word boundary keeps a short form from matching the front of a longer one, so #112233 is
    // not read as #112. Named colours such as white are not matched and stay.
    static const QRegularExpression pattern(
        QStringLiteral(R"(#[0-9A-Fa-f]{8}\b|#[0-9A-Fa-f]{6}\b|#[0-9A-Fa-f]{3}\b|rgba?\(\s*[^)]*\))"));
    return pattern;
}

std::optional<QColor> parsedColour(const QString &literal)
{
    if (literal.startsWith(QLatin1Char('#'))) {
        const QColor c = QColor::fromString(literal);
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    }
    const qsizetype open = literal.indexOf(QLatin1Char('('));
    // Takes what stands between the parentheses; chopped(1) drops the closing one.
    const QStringList parts = literal.mid(open + 1).chopped(1).split(QLatin1Char(','));
    if (parts.size() < 3 || parts.size() > 4)
        return std::nullopt;
    // The preset 255 makes a three-part rgb() opaque.
    int channel[4] = { 0, 0, 0, 255 };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i).trimmed();
        bool ok = false;
        if (part.endsWith(QLatin1Char('%'))) {
            const double share = part.chopped(1).toDouble(&ok);
            channel[i] = qRound(share * 2.55);
        } else if (i == 3 && part.contains(QLatin1Char('.'))) {
            // An opacity written with a point is a share of 1: 0.08 gives 20.4, rounded to 20.
            const double share = part.toDouble(&ok);
            channel[i] = qRound(share * 255);
        } else {
            channel[i] = part.toInt(&ok);
        }
        if (!ok)
            return std::nullopt;
    }
    // A channel out of range, such as 300, makes an invalid QColor, which carried() hands back
    // unchanged.
    return QColor(channel[0], channel[1], channel[2], channel[3]);
}

/// `c` written the way `like` was: "#AARRGGBB" stays in that form, and an "rgba(…)" whose
/// opacity stays keeps its own writing of it.
QString literalOf(const QColor &c, const QString &like, const QColor &was)
{
    if (like.startsWith(QLatin1Char('#'))) {
        // Nine characters are the # and eight digits. A shorter form cannot hold an opacity, so a
        // carried colour that is not opaque is written as rgba() at the end.
        if (like.size() == 9)
            return c.name(QColor::HexArgb);
        if (c.alpha() == 255)
            return c.name(QColor::HexRgb);
    } else if (c.alpha() == was.alpha()) {
        // Only the first three parts are replaced, so "rgba(0, 0, 0, 0.08)" keeps its "0.08". This
        // relies on parsedColour having accepted the literal, which guarantees at least three
        // parts.
        const qsizetype open = like.indexOf(QLatin1Char('('));
        QStringList parts = like.mid(open + 1).chopped(1).split(QLatin1Char(','));
        const QString gap = like.contains(QLatin1String(", ")) ? QStringLiteral(", ") : QStringLiteral(",");
        const int channels[3] = { c.red(), c.green(), c.blue() };
        for (int i = 0; i < 3; ++i)
            parts[i] = QString::number(channels[i]);
        for (QString &part : parts)
            part = part.trimmed();
        return like.left(open + 1) + parts.join(gap) + QLatin1Char(')');
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

ThemeCarry::Role roleOfProperty(QStringView name)
{
    // Compared whole, not by substring: "background-color" must not count as ink and falls through
    // to surface.
    if (name == u"color" || name == u"selection-color")
        return ThemeCarry::Role::ink;
    if (name.contains(u"border") || name.contains(u"outline") || name.contains(u"gridline"))
        return ThemeCarry::Role::line;
    return ThemeCarry::Role::surface;
}

// Swaps the colours inside one value and copies the rest as written: in "1px solid #EEEEEE" only
// the literal can change. A colour that stays does not move `from`, so it is copied along with the
// text around it.
QString carriedValue(const QString &value, bool fromDark, ThemeCarry::Role role)
{
    QString out;
    qsizetype from = 0;
    for (auto it = colourPattern().globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const std::optional<QColor> colour = parsedColour(m.captured(0));
        if (!colour)
            continue;
        const QColor carried = ThemeCarry::carried(*colour, fromDark, role);
        if (carried.rgba() == colour->rgba())
            continue;
        out += QStringView(value).mid(from, m.capturedStart(0) - from);
        out += literalOf(carried, m.captured(0), *colour);
        from = m.capturedEnd(0);
    }
    // A replaced literal ends past position 0, so 0 means that nothing was replaced.
    if (from == 0)
        return value;
    out += QStringView(value).mid(from);
    return out;
}

// Palette roles in neither list, such as Highlight, are not carried.
constexpr QPalette::ColorRole inkRoles[]
    = { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText };
constexpr QPalette::ColorRole surfaceRoles[]
    = { QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase };

/// A widget a few pixels thin (a divider, a drag handle): what fills it is a line.
bool isLine(const QWidget *w)
{
    // A hidden widget may not have been laid out, so its maximum size is asked instead. A divider
    // fixed at a height of 1 has a maximum height of 1 and counts as a line; one with no limits
    // set does not.
    const QSize size = w->isVisible() ? w->size() : w->maximumSize();
    return std::min(size.width(), size.height()) <= 4;
}

void carryPalette(QWidget *w, bool fromDark)
{
    // A widget without a palette of its own inherits its colours; setting one here would pin them.
    if (!w->testAttribute(Qt::WA_SetPalette))
        return;
    // Colours are read from `before` and written to `after`, so each is judged by its original
    // value. The palette is set only if something changed.
    const QPalette before = w->palette();
    QPalette after = before;
    bool changed = false;
    const auto carryRole = [&](QPalette::ColorRole role, ThemeCarry::Role kind) {
        for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
            const QColor colour = before.color(group, role);
            const QColor carried = ThemeCarry::carried(colour, fromDark, kind);
            if (carried != colour) {
                after.setColor(group, role, carried);
                changed = true;
            }
        }
    };
    for (QPalette::ColorRole role : inkRoles)
        carryRole(role, ThemeCarry::Role::ink);
    for (QPalette::ColorRole role : surfaceRoles)
        carryRole(role, isLine(w) ? ThemeCarry::Role::line : ThemeCarry::Role::surface);
    if (changed)
        w->setPalette(after);
}

// Asking followsStyleSheet also ends a watch whose sheet was written over; that sheet is then
// carried here like any other.
void carrySheet(QWidget *w, bool fromDark)
{
    // A sheet its own watch writes again after the carry is left to it.
    if (w->styleSheet().isEmpty() || ThemeWatch::followsStyleSheet(w))
        return;
    const bool line = isLine(w);
    ScaledCss::rewrite(
        w, [fromDark, line](const QString &css) { return ThemeCarry::carriedSheet(css, fromDark, line); });
}

// Border is tested first, so a name with both "border" and "fill" is a line. Unlike in a style
// sheet, a name that says nothing counts as ink.
ThemeCarry::Role roleOfWidgetProperty(const char *name)
{
    const QString lower = QString::fromLatin1(name).toLower();
    if (lower.contains(QLatin1String("border")))
        return ThemeCarry::Role::line;
    for (const char *surface : { "fill", "background", "surface" })
        if (lower.contains(QLatin1String(surface)))
            return ThemeCarry::Role::surface;
    return ThemeCarry::Role::ink;
}

// The kit's painted widgets hold their colours as properties of their own class.
void carryProperties(QWidget *w, bool fromDark)
{
    const QMetaObject *meta = w->metaObject();
    // Property indexes run from the base class down, so starting at QWidget's count skips
    // everything QWidget and QObject declare.
    for (int i = QWidget::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isWritable() || !property.isReadable())
            continue;
        const int type = property.metaType().id();
        if (type != QMetaType::QColor && type != QMetaType::QBrush)
            continue;
        const ThemeCarry::Role role = roleOfWidgetProperty(property.name());
        const QVariant value = property.read(w);
        if (type == QMetaType::QColor) {
            const QColor colour = value.value<QColor>();
            const QColor carried = ThemeCarry::carried(colour, fromDark, role);
            // The setter runs only for a colour that really changes.
            if (carried != colour)
                property.write(w, carried);
            continue;
        }
        const QBrush brush = value.value<QBrush>();
        // Gradients, textures and empty brushes stay, as a single colour does not describe them.
        if (brush.style() != Qt::SolidPattern)
            continue;
        const QColor carried = ThemeCarry::carried(brush.color(), fromDark, role);
        if (carried != brush.color())
            property.write(w, QBrush(carried));
    }
}

} // namespace

QColor ThemeCarry::carried(const QColor &colour, bool fromDark, Role role)
{
    // An invalid colour still reports opaque black from rgba(), so without this check an unset
    // colour could match a pair for black.
    if (!colour.isValid())
        return colour;
    // The match covers all four channels, opacity included.
    if (const std::optional<QRgb> exact = lookUp(colour.rgba(), fromDark, role))
        return QColor::fromRgba(*exact);
    return colour;
}

QString ThemeCarry::carriedSheet(const QString &css, bool fromDark, bool isLine)
{
    // A sheet without colour literals is returned before its declarations are parsed.
    if (!colourPattern().match(css).hasMatch())
        return css;
    QString out;
    qsizetype from = 0;
    for (auto it = declarationPattern().globalMatch(css); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString value = m.captured(2);
        ThemeCarry::Role role = roleOfProperty(m.capturedView(1));
        // Only fills change role in a line's sheet; its text colour stays ink.
        if (isLine && role == Role::surface)
            role = Role::line;
        const QString carriedOne = carriedValue(value, fromDark, role);
        if (carriedOne == value)
            continue;
        out += QStringView(css).mid(from, m.capturedStart(2) - from);
        out += carriedOne;
        from = m.capturedEnd(2);
    }
    if (from == 0)
        return css;
    out += QStringView(css).mid(from);
    return out;
}

// The mark is read at each carry and covers the whole subtree, so children added later are kept as
// well.
void ThemeCarry::keepColours(QWidget *widget)
{
    widget->setProperty(kKeep, true);
}

void ThemeCarry::usePairs(QWidget *widget, const QList<Pair> &pairs)
{
    auto own = std::make_shared<Pairs>();
    for (const Pair &pair : pairs)
        putPair(*own, pair.light, pair.dark, pair.role);
    // Connected only at the first declaration, so repeated calls do not pile up handlers. The
    // removal matters because the key is an address, which a later widget could reuse.
    if (!declared().contains(widget))
        QObject::connect(widget, &QObject::destroyed, [widget] { declared().remove(widget); });
    // A later call replaces the whole set rather than adding to it.
    declared().insert(widget, std::move(own));
}

void ThemeCarry::carry(QWidget *widget, bool fromDark)
{
    if (widget->property(kKeep).toBool())
        return;
    const auto own = declared().constFind(widget);
    const bool scoped = own != declared().cend();
    // Pushed before the widget's own colours are handled, so its pairs apply to itself as well as
    // to its children.
    if (scoped)
        scopes().append(own->get());
    // Parents first: a colour a child has from its parent is carried with the parent's.
    carryPalette(widget, fromDark);
    carrySheet(widget, fromDark);
    carryProperties(widget, fromDark);
    for (QObject *child : widget->children())
        if (child->isWidgetType())
            carry(static_cast<QWidget *>(child), fromDark);
    // Taken off after the children, so that siblings do not see these pairs.
    if (scoped)
        scopes().removeLast();
}

// `fromDark` names the theme being left: true turns the dark main text into the light one.
void ThemeCarry::carryAll(bool fromDark)
{
    // Without a QApplication there are no widgets to carry.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        carry(window, fromDark);
    for (QWidget *window : windows)
        window->update();
}
