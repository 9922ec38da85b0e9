#pragma once

#include "utils/text_input_formatter.h"

/// Wordbook search box: Chinese, Reroror and Latin letters (mixing allowed), single spaces and hyphens.
class WordbookInputFormatter : public TextInputFormatter {
protected:
    QString filter(const QString &text) const override;
    bool accepts(char32_t cp) const override;
};
