/*
 * Turns one keyring request into a QtKeychain job and passes the outcome to a callback. The
 * operation picks the kind of job, the job gets its key and is started, and its finished signal is
 * translated into a status, an error text and, for a read, the data. The request returns without
 * waiting for that answer.
 */
#include "keyring.h"

#include <qt6keychain/keychain.h>

namespace formats {

namespace {

// `data` matters only for a write. Removal leaves the switch and reaches the last line, so every
// path yields a job.
QKeychain::Job *jobFor(fw::FormatsModule::KeyringOperation operation, const QString &service, const QString &data)
{
    switch (operation) {
    case fw::FormatsModule::KeyringOperation::read:
        return new QKeychain::ReadPasswordJob(service);
    case fw::FormatsModule::KeyringOperation::write: {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setTextData(data);
        return job;
    }
    case fw::FormatsModule::KeyringOperation::remove:
        break;
    }
    return new QKeychain::DeletePasswordJob(service);
}

// A missing entry is kept apart from a failure, so the caller can tell "nothing stored" from
// "keyring did not answer".
fw::KeyringAnswer::Status statusOf(QKeychain::Error error)
{
    if (error == QKeychain::NoError)
        return fw::KeyringAnswer::Status::ok;
    if (error == QKeychain::EntryNotFound)
        return fw::KeyringAnswer::Status::notFound;
    return fw::KeyringAnswer::Status::failed;
}

} // namespace

void askKeyring(fw::FormatsModule::KeyringOperation operation, const QString &service, const QString &key,
    const QString &data, QObject *context, fw::FormatsModule::KeyringDone done)
{
    // The job deletes itself once it has answered.
    QKeychain::Job *job = jobFor(operation, service, data);
    job->setKey(key);
    // Connected before the start so that no answer is missed. With `context` as receiver, the
    // connection ends when that object is destroyed, and `done` is then not called.
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job *finished) {
        fw::KeyringAnswer answer;
        answer.status = statusOf(finished->error());
        answer.errorText = finished->errorString();
        // The cast is null for write and delete jobs, whose answer keeps its default data.
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
            answer.data = read->textData();
        done(answer);
    });
    job->start();
}

} // namespace formats
