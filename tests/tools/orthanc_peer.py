#!/usr/bin/python3
"""Orthanc as a sending peer: starts Orthanc with a configuration written for
the run (free ports, storage in the given folder), uploads DICOM files through
its REST API, asks it to send the study to a modality and stops it again.

usage: orthanc_peer.py WORK_FOLDER HTTP_PORT DICOM_PORT PEER_TITLE PEER_PORT FILE...
  Sends once to the server under test (its only modality); prints the number
  of instances sent; exits non-zero when any step fails.
usage: orthanc_peer.py --serve WORK_FOLDER HTTP_PORT DICOM_PORT FILE...
  Uploads the files, prints "ready", then reads lines "PEER_TITLE PEER_PORT"
  from standard input and for each sends the studies to that peer and prints
  the number of instances sent ("failed" when sending failed). Stops Orthanc
  at the end of the input. For benchmarks, which time the sending alone.
"""
import contextlib
import json
import os
import subprocess
import sys
import time
import urllib.request

MODALITY = "velkora"


def request(url, data=None, method=None):
    with urllib.request.urlopen(urllib.request.Request(url, data=data, method=method), timeout=600) as answer:
        return json.loads(answer.read() or b"null")


@contextlib.contextmanager
def running_orthanc(work, http_port, dicom_port, modalities):
    """Yields the base URL of an Orthanc that answers its REST API."""
    storage = os.path.join(work, "orthanc-storage")
    os.makedirs(storage, exist_ok=True)
    config = os.path.join(work, "orthanc.json")
    with open(config, "w") as out:
        json.dump({"Name": "velkora-test-peer", "StorageDirectory": storage, "IndexDirectory": storage,
                   "HttpPort": int(http_port), "DicomPort": int(dicom_port), "DicomAet": "ORTHANCPEER",
                   "RemoteAccessAllowed": False, "AuthenticationEnabled": False, "Plugins": [],
                   "DicomModalities": modalities}, out)
    base = "http://127.0.0.1:%s" % http_port
    with open(os.path.join(work, "orthanc.log"), "w") as log:
        orthanc = subprocess.Popen(["Orthanc", config], stdout=log, stderr=subprocess.STDOUT)
        try:
            for _ in range(300):
                try:
                    request(base + "/system")
                    break
                except OSError:
                    if orthanc.poll() is not None:
                        sys.exit("Orthanc ended at start")
                    time.sleep(0.1)
            yield base
        finally:
            orthanc.terminate()
            orthanc.wait(timeout=30)


def upload(base, files):
    """The studies of the uploaded files."""
    studies = set()
    for path in files:
        with open(path, "rb") as source:
            studies.add(request(base + "/instances", source.read())["ParentStudy"])
    return studies


def send(base, studies):
    """The number of instances sent to the modality; exits when any failed."""
    sent = 0
    for study in studies:
        answer = request(base + "/modalities/%s/store" % MODALITY, json.dumps([study]).encode())
        sent += int(answer.get("InstancesCount", 0))
        if int(answer.get("FailedInstancesCount", 0)):
            sys.exit("Orthanc could not send %s instances" % answer["FailedInstancesCount"])
    return sent


def send_once(work, http_port, dicom_port, title, peer_port, files):
    modalities = {MODALITY: [title, "127.0.0.1", int(peer_port)]}
    with running_orthanc(work, http_port, dicom_port, modalities) as base:
        print(send(base, upload(base, files)))


def serve(work, http_port, dicom_port, files):
    with running_orthanc(work, http_port, dicom_port, {}) as base:
        studies = upload(base, files)
        print("ready", flush=True)
        for line in sys.stdin:
            title, peer_port = line.split()
            peer = {"AET": title, "Host": "127.0.0.1", "Port": int(peer_port)}
            request(base + "/modalities/" + MODALITY, json.dumps(peer).encode(), "PUT")
            try:
                print(send(base, studies), flush=True)
            except (OSError, SystemExit):
                print("failed", flush=True)


def main():
    if sys.argv[1] == "--serve":
        work, http_port, dicom_port = sys.argv[2:5]
        serve(work, http_port, dicom_port, sys.argv[5:])
    else:
        work, http_port, dicom_port, title, peer_port = sys.argv[1:6]
        send_once(work, http_port, dicom_port, title, peer_port, sys.argv[6:])


if __name__ == "__main__":
    main()
