#pragma once

#include <QStringView>

/// Words of a text as the input counters count them: the pieces between runs of Unicode white
/// space, leading and trailing space ignored ("a  b   c" is 3; Chinese without spaces is 1).
/// One pass, no copies: it runs on every keystroke of a long paste.
int countWhitespaceWords(QStringView text);
