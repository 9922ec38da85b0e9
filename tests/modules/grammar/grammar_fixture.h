#pragma once

#include "base/json.h"
#include "modules/grammar/models/grammar_question.h"
#include "modules/grammar/services/grammar_bank_repository.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

/// A small question-bank folder written for one test: a manifest, bank files and list files.
/// While it lives the banks read it instead of the built-in data.
class GrammarFixtureBanks {
public:
    GrammarFixtureBanks() { manifest = Json::object({ { "banks", Json::array() }, { "lists", Json::object() } }); }
    ~GrammarFixtureBanks() { GrammarBankRepository::useRootForTests({}); }

    QString root() const { return m_dir.path(); }

    /// A four-option question "<prefix>_<n>" of `topicId`, right answer at `correct`.
    static Json question(const std::string &prefix, int n, const std::string &topicId, int correct = 0)
    {
        const std::string id = prefix + "_" + std::to_string(n);
        return Json{ { "id", id }, { "topicId", topicId }, { "question", "选择：" + id },
            { "options", { "a" + id, "b" + id, "c" + id, "d" + id } }, { "correctIndex", correct },
            { "explanation", "解释 " + id } };
    }
    static Json questions(const std::string &prefix, int count, const std::string &topicId)
    {
        Json out = Json::array();
        for (int n = 1; n <= count; ++n)
            out.push_back(question(prefix, n, topicId));
        return out;
    }

    void writeBank(const std::string &bank, const Json &content)
    {
        manifest["banks"].push_back(bank);
        write(QString::fromStdString(bank + ".json"), content.dump(2));
    }
    /// A list file and its manifest entry.
    void writeList(const std::string &name, const Json &qs, Json shape = Json::object())
    {
        if (!shape.contains("count"))
            shape["count"] = qs.size();
        manifest["lists"][name] = shape;
        write(QString::fromStdString(name + ".json"), Json{ { "list", name }, { "questions", qs } }.dump(2));
    }
    void writeRaw(const QString &relative, const QByteArray &bytes) { write(relative, bytes.toStdString()); }

    /// Writes the manifest and points the banks at this folder (fresh repository, nothing cached).
    GrammarBankRepository &install()
    {
        write(QStringLiteral("bank_shapes.json"), manifest.dump(2));
        GrammarBankRepository::useRootForTests(root());
        return GrammarBankRepository::instance();
    }

    Json manifest;

private:
    void write(const QString &relative, const std::string &text)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.data(), qint64(text.size()));
    }

    QTemporaryDir m_dir;
};
