#include "modules/custom_wordbook/custom_wordbook.h"

#include "design/design_tokens.h"
#include "modules/custom_wordbook/custom_wordbook_palette.h"

CustomWordbook CustomWordbook::fromJson(const Json &json)
{
    const Json &o = jsonread::object(json, "CustomWordbook");
    CustomWordbook book;
    book.wordbookId = jsonread::asText(o, "wordbookId").value_or(QString());
    book.title = jsonread::asText(o, "title").value_or(QString());
    book.category = jsonread::asText(o, "category").value_or(QStringLiteral("其它"));
    book.isPublic = int(jsonread::optNumber(o, "isPublic").value_or(0));
    book.wordCount = int(jsonread::optNumber(o, "wordCount").value_or(0));
    return book;
}

QColor CustomWordbook::categoryColor() const
{
    if (category == QStringLiteral("用户分享"))
        return DesignTokens::primary();
    if (category == QStringLiteral("日常用语"))
        return CustomWordbookPalette::daily();
    if (category == QStringLiteral("商务用语"))
        return CustomWordbookPalette::business();
    if (category == QStringLiteral("学术用语"))
        return CustomWordbookPalette::academic();
    if (category == QStringLiteral("旅游用语"))
        return CustomWordbookPalette::travel();
    return CustomWordbookPalette::other();
}

Json UpdateWordbookRequest::toJson() const
{
    Json o = Json::object();
    o["wordbookId"] = toStdString(wordbookId);
    if (title)
        o["title"] = toStdString(*title);
    if (description)
        o["description"] = toStdString(*description);
    if (difficulty)
        o["difficulty"] = toStdString(*difficulty);
    if (category)
        o["category"] = toStdString(*category);
    o["isPublic"] = isPublic ? 1 : 0;
    return o;
}
