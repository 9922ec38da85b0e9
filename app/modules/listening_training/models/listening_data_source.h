#pragma once

/// Which words of a wordbook the dictation takes.
enum class DataSourceType { newWords, review, allWords };
