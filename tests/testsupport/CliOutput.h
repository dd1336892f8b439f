#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>

// Helpers for tests that run the command-line program.

// The whole content of a file, empty when it cannot be read.
inline QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The JSON objects of --json output, one per line; a line that is not JSON fails the test.
inline QList<QJsonObject> records(const QByteArray& out)
{
    QList<QJsonObject> result;
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        result << doc.object();
    }
    return result;
}

// What one run of the command-line program gave.
struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs tamboro3-cli on the home `home` with `args` and waits for it to end.
inline CliRun runCli(const QString& home, const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(T3_BINARY_DIR "/bin/tamboro3-cli"),
                  QStringList{QStringLiteral("--home"), home} + args);
    EXPECT_TRUE(process.waitForFinished(60000)) << process.errorString().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Runs tamboro3-cli on `home` with `args` (a retag), lets it handle `songs` songs, then kills it
// with SIGKILL in the middle of its run. Tells whether the kill landed there.
inline ::testing::AssertionResult killRetagAfter(const QString& home, const QStringList& args,
                                                 int songs)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAMBORO3_TEST_PAUSE_AFTER"), QString::number(songs));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(T3_BINARY_DIR "/bin/tamboro3-cli"),
                  QStringList{QStringLiteral("--home"), home} + args);
    QByteArray err;
    while (!err.contains("paused") && process.waitForReadyRead(60000))
        err += process.readAllStandardError();
    process.kill();
    process.waitForFinished(60000);
    if (!err.contains("paused") || process.exitStatus() != QProcess::CrashExit)
        return ::testing::AssertionFailure()
               << "the run was not killed mid-way: " << err.toStdString();
    return ::testing::AssertionSuccess();
}
