// The object that carries the test programs' shared precompiled header
// (GoogleTest and GoogleMock); it has no code of its own.
