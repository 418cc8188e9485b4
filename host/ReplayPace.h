// ReplayPace.h — the pace of a watched replay: which recorded second the viewer may see
// at each moment of the real clock, with pause, a single tick's step, speeds of ½×, 1×,
// 2× and 4×, and jumps forward and back (the part before the jump's end at full speed,
// as at the start before `from`; back, the replay runs again from its start). The game
// thread asks whether a second is due; the viewer's commands come from the window's
// thread.
//
//   ReplayPace pace(from);
//   while (!pace.due(recordedSeconds, clock())) idle();   // game thread, at every now()
//   pace.faster(clock());                                  // window thread
#pragma once

#include <mutex>
#include <optional>

class ReplayPace {
public:
    static constexpr double slowest = 0.5;
    static constexpr double fastest = 4.0;
    static constexpr double jumpSeconds = 10.0;

    explicit ReplayPace(double from) : from_(from) {}

    // True when the recording's `recorded` second may be shown at real time `now`.
    bool due(double recorded, double now);
    // The recorded second shown now (the last one due).
    double position() const;

    void pause(double now); // pauses, or goes on
    void step();            // while paused: one tick more
    void faster(double now);
    void slower(double now);
    void forward(); // ten seconds on, at full speed
    // Where a jump back lands: ten seconds before the position (or before the end of the
    // jump or start it is running to), not before the start.
    double backTarget() const;
    // The replay runs again from its first second (a jump back): at full speed up to
    // `from`, then at the pace it had, its speed and pause kept.
    void startAgain(double from);

    double speed() const;
    bool paused() const;

private:
    double positionAt(double now) const; // lock held
    void anchor(double now);             // lock held: the position now becomes the anchor

    mutable std::mutex lock_; // guards every field below
    double from_;
    std::optional<double> anchorReal_; // the real time of the anchor; none before `from`
    double anchorRecorded_ = 0;        // the recorded second at the anchor
    double shown_ = 0;                 // the last second due
    double speed_ = 1;
    bool paused_ = false;
};
