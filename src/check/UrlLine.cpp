// The URL line syntax lands here.
