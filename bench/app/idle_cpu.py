#!/usr/bin/python3
"""The program's CPU time while it is left alone with the chest and its 3D
view shown: a scripted run of the program itself on a virtual X server.

Installs the program in a folder of its own with the default phantom beside
it, accepts the agreement, starts the male chest, turns the 3D view on from
the controls panel, moves the pointer away, lets it settle (30 s) and reports the
program's CPU seconds per second over successive ten-second windows
(IDLE_WINDOWS, 3 by default), once for each LP_NUM_THREADS given.

    bench/app/idle_cpu.py BUILD_DIR [THREADS ...]     (default: 2 8)

Needs what program_run.py needs.
"""
import os
import sys
import time

from program_run import running_program, virtual_screen


def measure(build, threads, display):
    with running_program(build, display, threads) as program:
        program.start_chest_with_3d_view()
        # The structures still loading and the first 3D frames: half a
        # minute covers them on a busy machine.
        time.sleep(30)
        # Successive ten-second windows: on a loaded machine the last
        # frames of the start may still run in the first ones.
        windows = []
        for _ in range(int(os.environ.get("IDLE_WINDOWS", "3"))):
            start = program.cpu_seconds()
            time.sleep(10)
            windows.append((program.cpu_seconds() - start) / 10.0)
        return windows


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    counts = [int(v) for v in sys.argv[2:]] or [2, 8]
    with virtual_screen() as display:
        for threads in counts:
            windows = ", ".join(f"{w:.3f}" for w in measure(build, threads, display))
            print(f"LP_NUM_THREADS={threads}: idle CPU {windows} CPU-seconds per second in successive "
                  "10 s windows (chest, 3D view shown, no input)", flush=True)


if __name__ == "__main__":
    main()
