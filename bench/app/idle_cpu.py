#!/usr/bin/python3
"""The program's CPU time while it is left alone with the chest and its 3D
view shown: a scripted run of the program itself on a virtual X server.

Installs the program in a folder of its own with the default phantom beside
it, accepts the agreement, starts the male chest, turns the 3D view on from
the controls panel, moves the pointer away, lets it settle (30 s) and reports the
program's CPU seconds per second over successive ten-second windows
(IDLE_WINDOWS, 3 by default), once for each LP_NUM_THREADS given.

    bench/app/idle_cpu.py BUILD_DIR [THREADS ...]     (default: 2 8)

Needs Xvfb and xdotool (scripts/install-deps) and the default phantom
(tools/phantom/phantom.py --profile default --out BUILD_DIR/phantom/default).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 1920, 1080
SELECTION = "Doc.BodyAreaSelectionForm"
PANEL = "Doc.OpacityForm"


def control_map(path):
    shown = {}
    try:
        with open(path) as f:
            for line in f:
                name, _, rect = line.rstrip("\n").partition("\t")
                if rect:
                    shown[name] = [int(v) for v in rect.split()]
    except FileNotFoundError:
        pass
    return shown


def wait_for(what, patience=120.0):
    deadline = time.monotonic() + patience
    while time.monotonic() < deadline:
        value = what()
        if value:
            return value
        time.sleep(0.2)
    raise RuntimeError("gave up waiting")


def xdotool(env, *args):
    subprocess.run(["xdotool", *args], env=env, check=True)


def click(env, map_path, name):
    rect = wait_for(lambda: control_map(map_path).get(name))
    left, top, width, height = rect
    xdotool(env, "mousemove", str(left + width // 2), str(top + height // 2))
    time.sleep(0.3)
    xdotool(env, "click", "1")


def view_log(folder):
    logs = os.path.join(folder, "Viewer", "Logs")
    text = ""
    if os.path.isdir(logs):
        for name in os.listdir(logs):
            if "View" in name:
                with open(os.path.join(logs, name), errors="replace") as f:
                    text += f.read()
    return text


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime: the 14th and 15th fields, counted from the pid.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(build, threads, display):
    folder = tempfile.mkdtemp(prefix="idle-cpu-")
    try:
        shutil.copy(os.path.join(build, "src", "app", "velkora"), folder)
        with open(os.path.join(folder, "config.cfg"), "w", newline="") as f:
            f.write(f"{WIDTH}\r\n{HEIGHT}\r\n100\r\n0\r\n")
        shutil.copytree(os.path.join(build, "phantom", "default", "Viewer"), os.path.join(folder, "Viewer"))
        map_path = os.path.join(folder, "controls.txt")
        env = dict(os.environ, DISPLAY=display, LP_NUM_THREADS=str(threads), VELKORA_CONTROL_MAP=map_path,
                   XDG_RUNTIME_DIR=folder)
        program = subprocess.Popen([os.path.join(folder, "velkora"), "--disable-PACS"], cwd=folder, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            click(env, map_path, "Doc.EULAForm.Accept")
            click(env, map_path, SELECTION + ".ButtonMale")
            click(env, map_path, SELECTION + ".ButtonChest")
            click(env, map_path, SELECTION + ".ButtonFinish")
            wait_for(lambda: "Uploaded Series Sucessfullly" in view_log(folder), 300)
            time.sleep(3)
            # The docked panel comes out with the pointer at the bottom edge.
            xdotool(env, "mousemove", str(WIDTH // 2), str(HEIGHT - 2))
            click(env, map_path, PANEL + ".Button3D")
            xdotool(env, "mousemove", "1700", "150")
            # The structures still loading and the first 3D frames: half a
            # minute covers them on a busy machine.
            time.sleep(30)
            # Successive ten-second windows: on a loaded machine the last
            # frames of the start may still run in the first ones.
            windows = []
            for _ in range(int(os.environ.get("IDLE_WINDOWS", "3"))):
                start = cpu_seconds(program.pid)
                time.sleep(10)
                windows.append((cpu_seconds(program.pid) - start) / 10.0)
            return windows
        finally:
            program.terminate()
            try:
                program.wait(30)
            except subprocess.TimeoutExpired:
                program.kill()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    counts = [int(v) for v in sys.argv[2:]] or [2, 8]
    display = ":" + str(90 + os.getpid() % 100)
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "+extension", "GLX",
                               "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(2)
        for threads in counts:
            windows = ", ".join(f"{w:.3f}" for w in measure(build, threads, display))
            print(f"LP_NUM_THREADS={threads}: idle CPU {windows} CPU-seconds per second in successive "
                  "10 s windows (chest, 3D view shown, no input)", flush=True)
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
