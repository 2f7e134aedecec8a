/*
 * Tests InstanceChannel, which listens on a local socket name and emits activationRequested when
 * another process sends its request line. The static requestActivation connects to that name and
 * blocks up to its timeout, returning whether the request got through. Writes that are not the
 * request line cause no signal, and a name with no listener returns false once the timeout runs
 * out.
 */
#include "app/instance_channel.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace qor;

TEST(InstanceChannel, ASecondStartReachesTheListenerAndStrangersDoNot) {
    QTemporaryDir dir;
    const QString name = dir.filePath("channel.sock");
    InstanceChannel channel;
    // The socket name lies inside the temporary folder, so parallel runs cannot collide and the
    // socket goes away with the folder.
    ASSERT_TRUE(channel.listen(name));
    QSignalSpy activations(&channel, &InstanceChannel::activationRequested);

    // The request blocks, so it runs beside the event loop that serves it.
    std::atomic<bool> asked = false;
    // requestActivation returns its result through the atomic, because the lambda runs on the
    // requester thread while the test thread serves the event loop.
    QThread* requester =
        QThread::create([&] { asked = InstanceChannel::requestActivation(name, 3000); });
    requester->start();
    // QSignalSpy::wait spins the event loop, so this is where the listener accepts the connection
    // and reads the line.
    EXPECT_TRUE(activations.wait(3000));
    // Joining before delete is required, because deleting a running QThread is not allowed.
    requester->wait();
    delete requester;
    EXPECT_TRUE(asked);
    EXPECT_EQ(activations.size(), 1);

    // Anything but the request line is dropped.
    QLocalSocket stranger;
    stranger.connectToServer(name);
    ASSERT_TRUE(stranger.waitForConnected(1000));
    // 200 bytes of 'x' with no request line: the listener must drop them without emitting.
    stranger.write(QByteArray(200, 'x'));
    stranger.flush();
    // Waiting 300 ms with no new emission shows that the stranger was ignored and not merely slow.
    EXPECT_FALSE(activations.wait(300));
    EXPECT_EQ(activations.size(), 1);
}

TEST(InstanceChannel, NobodyListeningMeansNoAnswerWithinTheTimeOut) {
    QTemporaryDir dir;
    // With no listener, the call must return false once the 200 ms timeout runs out and must not
    // hang.
    EXPECT_FALSE(InstanceChannel::requestActivation(dir.filePath("nobody.sock"), 200));
}
