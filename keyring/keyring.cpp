/*
 * Turns a keyring request into a QtKeychain job and the job's outcome into a KeyringAnswer. ask()
 * picks the job for the operation, connects the answer and only then starts it, so the result
 * arrives through done and not as a return value.
 */
#include "keyring.h"

#include <qt6keychain/keychain.h>

namespace keyring {

namespace {

QKeychain::Job *jobFor(fw::KeyringModule::Operation operation, const QString &service, const QString &data)
{
    switch (operation) {
    case fw::KeyringModule::Operation::read:
        return new QKeychain::ReadPasswordJob(service);
    case fw::KeyringModule::Operation::write: {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setTextData(data);
        return job;
    }
    case fw::KeyringModule::Operation::remove:
        break;
    }
    // Remove breaks out of the switch to get here; an operation added without its own case would
    // also end up deleting.
    return new QKeychain::DeletePasswordJob(service);
}

fw::KeyringAnswer::Status statusOf(QKeychain::Error error)
{
    if (error == QKeychain::NoError)
        return fw::KeyringAnswer::Status::ok;
    if (error == QKeychain::EntryNotFound)
        return fw::KeyringAnswer::Status::notFound;
    return fw::KeyringAnswer::Status::failed;
}

} // namespace

void ask(fw::KeyringModule::Operation operation, const QString &service, const QString &key, const QString &data,
    QObject *context, fw::KeyringModule::Done done)
{
    // The job deletes itself once it has answered.
    QKeychain::Job *job = jobFor(operation, service, data);
    job->setKey(key);
    // With context as receiver, destroying it drops the connection, and done is then not called.
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job *finished) {
        fw::KeyringAnswer answer;
        answer.status = statusOf(finished->error());
        answer.errorText = finished->errorString();
        // For write and remove the cast gives null, and data keeps its default.
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
            answer.data = read->textData();
        done(answer);
    });
    job->start();
}

} // namespace keyring
