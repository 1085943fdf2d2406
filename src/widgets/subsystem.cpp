// Sources of this subsystem are added by file; this one keeps the library non-empty.
