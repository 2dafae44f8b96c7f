#pragma once

struct MainControls;
struct MeterIdentity;

// The identity labels under the workspace, bound to what the session says of the meter: model,
// version, serial number and number of logged readings, each shown as the meter's kind of reply
// has them (a K5 meter has no version, and shows a serial number only where its model has one).
class IdentityView {
public:
    explicit IdentityView(const MainControls& controls) : c_(controls) {}

    void show(const MeterIdentity& meter);
    // No meter: every value blank.
    void clear();

private:
    const MainControls& c_;
};
