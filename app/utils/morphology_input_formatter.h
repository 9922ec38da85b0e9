#pragma once

#include "utils/text_input_formatter.h"

/// Morphology search box: Reroror letters and hyphens only.
class MorphologyInputFormatter : public TextInputFormatter {
protected:
    QString filter(const QString &text) const override;
    bool accepts(char32_t cp) const override;
};
