"""The program itself run from a script on a virtual X server, for the
scripted measurements beside it (idle_cpu.py, click_latency.py): installed
in a folder of its own with the default phantom, its controls found through
the control map it writes (VELKORA_CONTROL_MAP), clicked through xdotool,
and taken to the male chest with its 3D view shown as a user does.

Needs Xvfb and xdotool (scripts/install-deps) and the default phantom
(tools/phantom/phantom.py --profile default --out BUILD_DIR/phantom/default).
"""
import contextlib
import os
import shutil
import subprocess
import tempfile
import time

WIDTH, HEIGHT = 1920, 1080
SELECTION = "Doc.BodyAreaSelectionForm"
PANEL = "Doc.OpacityForm"
# Where the pointer rests: clear of the slice and of the forms.
REST = (1700, 150)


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


def wait_for(what, patience=120.0, step=0.2):
    deadline = time.monotonic() + patience
    while time.monotonic() < deadline:
        value = what()
        if value:
            return value
        time.sleep(step)
    raise RuntimeError("gave up waiting")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime: the 14th and 15th fields, counted from the pid.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Program:
    def __init__(self, folder, env, process):
        self.folder, self.env, self.process = folder, env, process
        self.map_path = env["VELKORA_CONTROL_MAP"]

    def controls(self):
        return control_map(self.map_path)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True)

    def move(self, x, y):
        self.xdotool("mousemove", str(x), str(y))

    def centre(self, name, patience=120.0):
        left, top, width, height = wait_for(lambda: self.controls().get(name), patience)
        return left + width // 2, top + height // 2

    def click(self, name):
        self.move(*self.centre(name))
        time.sleep(0.3)
        self.xdotool("click", "1")

    def view_log(self):
        logs = os.path.join(self.folder, "Viewer", "Logs")
        text = ""
        if os.path.isdir(logs):
            for name in os.listdir(logs):
                if "View" in name:
                    with open(os.path.join(logs, name), errors="replace") as f:
                        text += f.read()
        return text

    def cpu_seconds(self):
        return cpu_seconds(self.process.pid)

    def start_chest(self):
        """Accepts the agreement and starts the male chest."""
        self.click("Doc.EULAForm.Accept")
        self.click(SELECTION + ".ButtonMale")
        self.click(SELECTION + ".ButtonChest")
        self.click(SELECTION + ".ButtonFinish")
        wait_for(lambda: "Uploaded Series Sucessfullly" in self.view_log(), 300)
        time.sleep(3)
        self.move(*REST)

    def start_chest_with_3d_view(self):
        """The chest, with its 3D view turned on from the controls panel; the
        pointer rests away afterwards."""
        self.start_chest()
        # The docked panel comes out with the pointer at the bottom edge.
        self.move(WIDTH // 2, HEIGHT - 2)
        self.click(PANEL + ".Button3D")
        self.move(*REST)


@contextlib.contextmanager
def virtual_screen():
    """A virtual X server of the program's size; yields its display name."""
    display = ":" + str(90 + os.getpid() % 100)
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "+extension", "GLX",
                               "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(2)
        yield display
    finally:
        server.terminate()
        server.wait()


@contextlib.contextmanager
def running_program(build, display, threads):
    """The program installed in a fresh folder and started there with
    LP_NUM_THREADS `threads`; ended and removed afterwards."""
    folder = tempfile.mkdtemp(prefix="velkora-run-")
    try:
        shutil.copy(os.path.join(build, "src", "app", "velkora"), folder)
        with open(os.path.join(folder, "config.cfg"), "w", newline="") as f:
            f.write(f"{WIDTH}\r\n{HEIGHT}\r\n100\r\n0\r\n")
        shutil.copytree(os.path.join(build, "phantom", "default", "Viewer"), os.path.join(folder, "Viewer"))
        env = dict(os.environ, DISPLAY=display, LP_NUM_THREADS=str(threads),
                   VELKORA_CONTROL_MAP=os.path.join(folder, "controls.txt"), XDG_RUNTIME_DIR=folder)
        process = subprocess.Popen([os.path.join(folder, "velkora"), "--disable-PACS"], cwd=folder, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            yield Program(folder, env, process)
        finally:
            process.terminate()
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
