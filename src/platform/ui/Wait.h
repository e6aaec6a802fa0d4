#pragma once
// A wait that is ended by what it waits for: TApplication::Wait handles messages until
// someone calls End(). Whoever ends the work ends the wait, so the wait asks nothing.

class TApplication;

class TWait {
  public:
    TWait() = default;
    TWait(const TWait&) = delete;
    TWait& operator=(const TWait&) = delete;

    // Ends the wait: TApplication::Wait returns once the message being handled is done.
    // Ending it again changes nothing; a wait ended before it starts returns at once.
    void End() { ended_ = true; }
    bool Ended() const { return ended_; }
    // Makes the wait ready for the next piece of work. Not while it runs.
    void Reset() { ended_ = false; }

  private:
    friend class TApplication;
    bool ended_ = false;
    // While it runs: the loop level of its own passes, and the wait it is nested in.
    int loopLevel_ = 0;
    TWait* outer_ = nullptr;
};
