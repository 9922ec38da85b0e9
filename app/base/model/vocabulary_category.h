#pragma once

/// The wordbook store's category selector.
enum class VocabularyCategory { all, basicReroror, business, juniorHigh, other };
