#!/usr/bin/python3
"""Records what a real DICOM peer sends: the seeds of the store_server target.

Listens on LISTEN_PORT, passes one connection through to a storage server on
SERVER_PORT (DCMTK's storescp, say) and back, and writes the bytes the peer
sent to OUT_FILE once it closes. Run the peer against LISTEN_PORT meanwhile:

  storescp -od /tmp/received 11112 &
  record_peer_stream.py 11113 11112 echo.bin & echoscu 127.0.0.1 11113
"""
import select
import socket
import sys


def main():
    listen_port, server_port, out_file = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(('127.0.0.1', listen_port))
    listener.listen(1)
    listener.settimeout(30)
    peer, _ = listener.accept()
    server = socket.create_connection(('127.0.0.1', server_port), timeout=30)
    sent = bytearray()
    open_ends = {peer: server, server: peer}
    while open_ends:
        readable, _, _ = select.select(list(open_ends), [], [], 30)
        if not readable:
            break
        for end in readable:
            data = end.recv(65536)
            if not data:
                other = open_ends.pop(end)
                try:
                    other.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
                continue
            if end is peer:
                sent += data
            open_ends[end].sendall(data)
    with open(out_file, 'wb') as out:
        out.write(sent)


if __name__ == '__main__':
    main()
