#include "modules/quest_learning/models/quest_level_model.h"
#include "modules/quest_learning/views/quest_level_node.h"
#include "support/outside_text.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

// A level's name comes from the course data: its tooltip on the map reads as typed, and a
// picture named in it is never loaded.
TEST(QuestLevelNodeTest, TheNamesToolTipReadsAsTyped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const testsupport::OutsideMarkup markup(folder.path());
    for (const QString &name : { markup.bold(), markup.image(), QStringLiteral("第一关：字母") }) {
        SCOPED_TRACE(name.toStdString());
        auto level = std::make_shared<QuestLevelModel>();
        level->levelName = name;
        QuestLevelNode node(level, 64, {});
        const QString tip = node.toolTip();
        QTextDocument doc;
        if (Qt::mightBeRichText(tip))
            doc.setHtml(tip);
        else
            doc.setPlainText(tip);
        EXPECT_EQ(doc.toPlainText(), name);
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                EXPECT_FALSE(it.fragment().charFormat().isImageFormat()) << "the tooltip loads the picture";
    }
}
