// The meter session against the simulated meter, without a window: the exchange's re-send window
// in each state, the prompts it raises and what they leave behind, and a meter that never stops
// sending.
#include "PromptRecorder.h"
#include "QuickLine.h"
#include "core/readings/LogLineFormat.h"
#include "core/session/MeterSession.h"

#include <Meter.h>
#include <QSignalSpy>
#include <QTest>
#include <thread>

namespace {
struct Session {
    TestClock clock;
    QuickLine line{clock};
    PromptRecorder prompts;
    metersim::Meter meter{metersim::profile(QStringLiteral("plain"))};
    MeterSession session{line, clock, prompts};
    bool open() { return meter.start() && session.open(meter.portPath(), 9600) == 0; }
};
} // namespace

class SessionTest : public QObject {
    Q_OBJECT
private slots:
    // Busy, empty and "OK" replies are sent again while the reply window lasts: 12 s while the
    // meter is being identified or shuts down, 2 s otherwise. A window that runs out brings the
    // busy prompt, even when the good reply came at last; Retry repeats the whole exchange.
    void replyWindowFollowsTheState() {
        Session t;
        QVERIFY(t.open());
        using State = MeterSession::State;
        t.line.secondsPerWrite = 0.35;
        const QList<QByteArray> busy6(6, "BUSY\r"), busy12(12, "BUSY\r");
        const std::tuple<State, QList<QByteArray>, bool> rows[] = {
            {State::Ready, {"\n"}, false},       {State::Ready, {"ok\r"}, false},
            {State::Identifying, busy12, false}, {State::ShuttingDown, busy12, false},
            {State::Ready, busy6, true},         {State::RealTime, busy6, true}};
        for (const auto& [state, replies, prompted] : rows) {
            t.session.setState(state);
            t.meter.clearReceived();
            t.meter.queueReplies("?V", replies);
            t.prompts.clear();
            if (prompted)
                t.prompts.answerNext(Prompts::Answer::Retry);
            const auto result = t.session.command("?V");
            QVERIFY(result.ok() && t.session.exchange().resent() && result.reply == "  6.3V\r");
            QCOMPARE(t.prompts.texts().join("").startsWith("Instrument  is  busy"), prompted);
            const int sent = t.meter.count("?V\r");
            QVERIFY(prompted ? sent > replies.size() : sent == replies.size() + 1);
        }
    }

    // Silence: 2 s for the reply, one re-send and 2 s more, then the busy prompt, whose Cancel
    // resets the link and forgets the meter; the next command fails on the closed port and
    // reports a failed link, which the next operation no longer sees once it is cleared.
    void silenceAndCancel() {
        Session t;
        QVERIFY(t.open());
        QVERIFY(t.session.poll() && t.session.queryStatus().identity.known());
        QSignalSpy resets(&t.session, &MeterSession::linkWasReset);
        t.meter.setSilent(true);
        t.meter.clearReceived();
        const double start = t.clock.nowSeconds();
        const auto silent = t.session.command("?V");
        QVERIFY(silent.error == MeterSession::Error::MeterBusy && silent.reply == "BUSY\r");
        QCOMPARE(t.meter.count("?V\r"), 2);
        QVERIFY(qAbs(t.clock.nowSeconds() - start - 4.25) < 0.25);
        QVERIFY(t.prompts.texts().last().startsWith("Instrument  is  busy") && !t.line.isOpen());
        QVERIFY(resets.size() == 1 && !t.session.identity().known());
        QCOMPARE(t.session.state(), MeterSession::State::Closed);
        QCOMPARE(t.session.command("?V").error, MeterSession::Error::LinkFailed);
        t.meter.setSilent(false);
        QVERIFY(t.session.open(t.meter.portPath(), 9600) == 0 && t.session.command("?V").ok());
    }

    // The meter's own words: "ERROR" to a command is no failed link but a rejection, "EXIT" an
    // ending at the meter; each brings its message once.
    void meterConditions() {
        Session t;
        QVERIFY(t.open());
        t.meter.queueReplies("?M", {"ERROR\r"});
        QCOMPARE(t.session.command("?M").error, MeterSession::Error::MeterRejected);
        t.meter.queueReplies("?M", {"EXIT\r"});
        QCOMPARE(t.session.command("?M").error, MeterSession::Error::MeterTerminated);
        QCOMPARE(t.prompts.texts(),
                 QStringList({" This function is not available with your firmware version.",
                              "User has terminated this process."}));
    }

    // A reader that falls behind its clock (the computer slept, the thread stalled) takes the
    // reply that is already there instead of calling it silence.
    void lateReaderTakesTheWaitingReply() {
        Session t;
        QVERIFY(t.open());
        t.line.secondsPerRead = 3; // every read finds the 2-s reply time-out already over
        t.line.realPauseAfterWriteMs = 30;
        t.meter.clearReceived();
        const auto result = t.session.command("?V");
        QVERIFY(result.ok() && result.reply == "  6.3V\r");
        QCOMPARE(t.meter.count("?V\r"), 1);
    }

    // Detection polls a silent meter until it answers, then stops by itself and says so once;
    // a port that vanishes while it polls ends it as a failed link.
    void detection() {
        Session t;
        QVERIFY(t.open());
        QSignalSpy answered(&t.session, &MeterSession::meterAnswered);
        QSignalSpy failed(&t.session, &MeterSession::detectionFailed);
        t.meter.setSilent(true);
        t.session.startDetecting(1);
        QVERIFY(QTest::qWaitFor([&] { return t.meter.count("?S\r") >= 3; }));
        t.meter.setSilent(false);
        QVERIFY(answered.wait(2000));
        QTest::qWait(20);
        QVERIFY(!t.session.detecting() && answered.size() == 1 && failed.isEmpty());
        QCOMPARE(t.session.state(), MeterSession::State::Identifying);
        QVERIFY(t.session.queryStatus().identity.known());

        t.meter.vanish();
        t.session.startDetecting(1);
        QVERIFY(failed.wait(2000));
        QVERIFY(!t.session.detecting() && answered.size() == 1);
    }

    // Stop comes from another thread while the records come in: the transfer ends at the next
    // record, "Z" goes out, and every record taken is in the result, laid out. A second download
    // starts afresh: the earlier Stop does not end it.
    void stopFromAnotherThread() {
        Session t;
        QVERIFY(t.open() && t.session.poll() && t.session.queryStatus().identity.known());
        const auto log = metersim::Meter::generateLog(t.meter.profile(), 2000);
        t.meter.setLogRecords(log);
        QString all;
        for (const QByteArray& record : log)
            all += *LogLineFormat::reformat(record, t.session.identity().layout()) + '\n';
        std::thread stopper([&] {
            t.meter.waitForReceived("A", 5, 5000);
            t.session.requestStop();
        });
        const MeterSession::LogResult stopped = t.session.downloadLog();
        stopper.join();
        QCOMPARE(stopped.end, LogTransfer::End::Stopped);
        QVERIFY(stopped.stopSent && t.meter.waitForReceived("Z", 1, 1000));
        QVERIFY(stopped.text.count('\n') >= 5 && stopped.text.size() < all.size());
        QVERIFY(all.startsWith(stopped.text));
        t.meter.setLogRecords(log.mid(0, 50));
        const MeterSession::LogResult whole = t.session.downloadLog();
        QVERIFY(whole.end == LogTransfer::End::Complete && all.startsWith(whole.text));
        QCOMPARE(whole.text.count('\n'), 50);
    }

    // A meter that keeps printing: 41 line feeds, then the drain gives up. A reply that never
    // ends is cut at the longest line kept.
    void endlessMeter() {
        Session t;
        QVERIFY(t.open());
        t.meter.queueReplies("?V", {QByteArray(20000, 'x')});
        QCOMPARE(t.session.command("?V").reply.size(), CommandExchange::kMaxReplyLength);
        t.meter.clearReceived();
        t.meter.startEndlessSending();
        t.line.patienceMs = 150;
        QCOMPARE(t.session.drain(), CommandExchange::Drain::KeptSending);
        t.meter.stopEndlessSending();
        QVERIFY(t.session.exchange().failed() && !t.meter.waitForReceived("\n", 42, 100));
        QCOMPARE(t.meter.count("\n"), 41);
    }
};

QTEST_MAIN(SessionTest)
#include "session_test.moc"
