#!/usr/bin/python3
"""Orthanc as a sending peer: starts Orthanc with a configuration written for
the run (free ports, storage in the given folder, the server under test as
its only modality), uploads DICOM files through its REST API, asks it to send
the study to the modality and stops it again.

usage: orthanc_peer.py WORK_FOLDER HTTP_PORT DICOM_PORT PEER_TITLE PEER_PORT FILE...
Prints the number of instances sent; exits non-zero when any step fails.
"""
import json
import os
import subprocess
import sys
import time
import urllib.request


def request(url, data=None):
    with urllib.request.urlopen(urllib.request.Request(url, data=data), timeout=60) as answer:
        return json.loads(answer.read() or b"null")


def main():
    work, http_port, dicom_port, title, peer_port = sys.argv[1:6]
    files = sys.argv[6:]
    storage = os.path.join(work, "orthanc-storage")
    os.makedirs(storage, exist_ok=True)
    config = os.path.join(work, "orthanc.json")
    with open(config, "w") as out:
        json.dump({"Name": "velkora-test-peer", "StorageDirectory": storage, "IndexDirectory": storage,
                   "HttpPort": int(http_port), "DicomPort": int(dicom_port), "DicomAet": "ORTHANCPEER",
                   "RemoteAccessAllowed": False, "AuthenticationEnabled": False, "Plugins": [],
                   "DicomModalities": {"velkora": [title, "127.0.0.1", int(peer_port)]}}, out)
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
            studies = set()
            for path in files:
                with open(path, "rb") as source:
                    studies.add(request(base + "/instances", source.read())["ParentStudy"])
            sent = 0
            for study in studies:
                answer = request(base + "/modalities/velkora/store", json.dumps([study]).encode())
                sent += int(answer.get("InstancesCount", 0))
                if int(answer.get("FailedInstancesCount", 0)):
                    sys.exit("Orthanc could not send %s instances" % answer["FailedInstancesCount"])
            print(sent)
        finally:
            orthanc.terminate()
            orthanc.wait(timeout=30)


if __name__ == "__main__":
    main()
