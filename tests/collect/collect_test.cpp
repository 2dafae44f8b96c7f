#include <QTest>
class CollectTest : public QObject {
    Q_OBJECT
};
QTEST_GUILESS_MAIN(CollectTest)
#include "collect_test.moc"
