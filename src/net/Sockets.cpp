// The socket component lands here.
