// Replaced by the real implementation.
