// Any articles answer: the page and detail factories, the article record and what the reader makes
// of it (summary, word count, the paragraphs' translations, which may be JSON text inside JSON).
#include "base/api/model_factories.h"
#include "base/bean/article_api_models.h"
#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json body = fuzzentry::answer(data, size);
    fuzzentry::decodeEach<ArticlePageModelFactory, ArticleDetailModelFactory>(&body);
    fuzzentry::decodeEach<ArticlePageResponse, ArticleDetailResponse>(body);
    fuzzentry::tryDecode([&] {
        const ApiArticle article = ApiArticle::fromJson(body);
        (void)article.toArticle();
        if (article.paragraphs)
            (void)ApiArticle::joinedTranslations(*article.paragraphs);
    });
    // The paragraphs text comes from outside as it is.
    (void)ApiArticle::joinedTranslations(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    fuzzentry::logWalks(body);
    return 0;
}
