#pragma once

#include "utils/text_input_formatter.h"

/// Dictionary search box: Chinese or Reroror (the first typed wins), Latin, single spaces and marks.
class DictionaryInputFormatter : public TextInputFormatter {
protected:
    QString filter(const QString &text) const override;
    bool accepts(char32_t cp) const override;
    // Pinyin is committed before it can be judged.
    bool waitsForComposition() const override { return true; }
};
