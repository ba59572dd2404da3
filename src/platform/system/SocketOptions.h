#pragma once
// Socket options of the DICOM receiver's connections, and the process-wide
// signal setting every socket server needs.

// Sends small writes at once (TCP_NODELAY): DIMSE responses are short and
// would otherwise wait for the peer's delayed acknowledgement.
void SetSocketNoDelay(int socketHandle);

// Acknowledges received segments at once (TCP_QUICKACK). Linux drops the
// setting after a while, so the receiver sets it again after every read.
void RearmSocketQuickAck(int socketHandle);

// A write to a peer that has gone returns an error instead of killing the
// process with SIGPIPE.
void IgnoreBrokenPipeSignal();
