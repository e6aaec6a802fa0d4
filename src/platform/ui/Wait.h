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
    // Ended by End(), or by the end of the wait it goes with.
    bool Ended() const { return ended_ || (with_ != nullptr && with_->Ended()); }
    // Makes the wait ready for the next piece of work. Not while it runs.
    void Reset() { ended_ = false; }
    // The wait ends with `whole` as well: a step of a piece of work, which whatever ends
    // the whole (a Stop, the session's end) ends too, without knowing of the step. `whole`
    // outlives this wait. Not while it runs.
    void EndWith(const TWait& whole) { with_ = &whole; }

  private:
    friend class TApplication;
    bool ended_ = false;
    const TWait* with_ = nullptr;
    // While it runs: the loop level of its own passes, and the wait it is nested in.
    int loopLevel_ = 0;
    TWait* outer_ = nullptr;
};
