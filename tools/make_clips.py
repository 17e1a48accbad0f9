#!/usr/bin/env python3
"""Writes assets/clips.json: every clip of the players and goalkeepers.

Run from anywhere: python3 tools/make_clips.py. Poses are written for the rigid-part
humanoid (0.85 m tall at scale 1, hips about 0.42 m up). Rotations are Euler degrees per
part: +x leans the torso/head forward and swings a hanging limb backwards, +z lifts a
hanging limb's end to the right and rolls the upright body to the left, +y turns right.
"""
import json
import os

PARTS = ["Hips", "Torso", "Head", "UpperArmL", "LowerArmL", "UpperArmR", "LowerArmR",
         "UpperLegL", "LowerLegL", "UpperLegR", "LowerLegR"]
MIRROR = {"UpperArmL": "UpperArmR", "LowerArmL": "LowerArmR", "UpperLegL": "UpperLegR",
          "LowerLegL": "LowerLegR"}
MIRROR.update({v: k for k, v in MIRROR.items()})


def pose(hips=(0, 0, 0), **rot):
    return {"hips": list(hips), "rot": {k: list(v) for k, v in rot.items()}}


def mirror(p):
    """The same pose with left and right exchanged."""
    out = {"hips": [-p["hips"][0], p["hips"][1], p["hips"][2]], "rot": {}}
    for part, (x, y, z) in p["rot"].items():
        out["rot"][MIRROR.get(part, part)] = [x, -y, -z]
    return out


def clip(name, length, loop, keys):
    ks = []
    for t, p in keys:
        k = {"t": round(t, 4)}
        if any(p["hips"]):
            k["hips"] = [round(v, 4) for v in p["hips"]]
        rot = {part: [round(v, 2) for v in p["rot"][part]] for part in PARTS if part in p["rot"]
               and any(p["rot"][part])}
        if rot:
            k["rot"] = rot
        ks.append(k)
    return {"name": name, "length": length, "loop": loop, "keys": ks}


# Shared poses ---------------------------------------------------------------------------
STAND = pose(UpperArmL=(0, 0, -6), UpperArmR=(0, 0, 6), LowerArmL=(-8, 0, 0), LowerArmR=(-8, 0, 0))
BREATHE = pose((0, -0.004, 0), Torso=(3, 0, 0), Head=(-2, 0, 0), UpperArmL=(2, 0, -9),
               UpperArmR=(2, 0, 9), LowerArmL=(-10, 0, 0), LowerArmR=(-10, 0, 0))


def stride(lean, reach, bob):
    """Right leg reaching forward, left leg pushing off behind; arms swing the other way."""
    return pose((0, -bob, 0), Torso=(lean, 8, 0), Head=(-lean * 0.6, -6, 0),
                UpperLegR=(-reach, 0, 0), LowerLegR=(12, 0, 0),
                UpperLegL=(reach * 0.8, 0, 0), LowerLegL=(55, 0, 0),
                UpperArmL=(-reach * 1.0, 0, -8), LowerArmL=(-60, 0, 0),
                UpperArmR=(reach * 0.9, 0, 8), LowerArmR=(-45, 0, 0))


def passing(lean, bob):
    """Mid-stride: right leg under the body, left knee coming through high."""
    return pose((0, bob, 0), Torso=(lean, 0, 0), Head=(-lean * 0.6, 0, 0),
                UpperLegR=(5, 0, 0), LowerLegR=(20, 0, 0),
                UpperLegL=(-25, 0, 0), LowerLegL=(85, 0, 0),
                UpperArmL=(0, 0, -8), LowerArmL=(-70, 0, 0),
                UpperArmR=(0, 0, 8), LowerArmR=(-70, 0, 0))


def run_cycle(length, lean, reach, bob):
    q = length / 4
    a, b = stride(lean, reach, bob), passing(lean, bob)
    return [(0, a), (q, b), (2 * q, mirror(a)), (3 * q, mirror(b))]


def kick(windup, contact, follow, arms, lean_back, lean_follow, hop=0.0):
    """Right-footed kick poses: wind-up, contact, follow-through."""
    w = pose((0, -0.02, 0), Torso=(-lean_back, -10, 0), Head=(10, 0, 0),
             UpperLegR=(windup, 0, 0), LowerLegR=(windup * 1.5, 0, 0),
             UpperLegL=(-10, 0, 0), LowerLegL=(25, 0, 0),
             UpperArmL=(-20, 0, -arms), UpperArmR=(20, 0, arms),
             LowerArmL=(-30, 0, 0), LowerArmR=(-30, 0, 0))
    c = pose((0, -0.03, 0), Torso=(5, 0, 0), Head=(15, 0, 0),
             UpperLegR=(contact, 0, 0), LowerLegR=(15, 0, 0),
             UpperLegL=(-5, 0, 0), LowerLegL=(30, 0, 0),
             UpperArmL=(-30, 0, -arms), UpperArmR=(10, 0, arms * 0.8),
             LowerArmL=(-30, 0, 0), LowerArmR=(-20, 0, 0))
    f = pose((0, hop, 0.02), Torso=(lean_follow, 12, 0), Head=(5, 0, 0),
             UpperLegR=(follow, 0, 0), LowerLegR=(5, 0, 0),
             UpperLegL=(5, 0, 0), LowerLegL=(15, 0, 0),
             UpperArmL=(10, 0, -arms * 0.7), UpperArmR=(-25, 0, arms * 0.6),
             LowerArmL=(-40, 0, 0), LowerArmR=(-40, 0, 0))
    return w, c, f


KEEPER_READY = pose((0, -0.04, 0), Torso=(18, 0, 0), Head=(-15, 0, 0),
                    UpperLegL=(-22, 0, -8), LowerLegL=(38, 0, 0),
                    UpperLegR=(-22, 0, 8), LowerLegR=(38, 0, 0),
                    UpperArmL=(-35, 0, -28), LowerArmL=(-35, 0, 0),
                    UpperArmR=(-35, 0, 28), LowerArmR=(-35, 0, 0))
KEEPER_SWAY = pose((0, -0.05, 0), Torso=(20, 0, 0), Head=(-16, 0, 0),
                   UpperLegL=(-25, 0, -9), LowerLegL=(42, 0, 0),
                   UpperLegR=(-25, 0, 9), LowerLegR=(42, 0, 0),
                   UpperArmL=(-40, 0, -32), LowerArmL=(-30, 0, 0),
                   UpperArmR=(-40, 0, 32), LowerArmR=(-30, 0, 0))
# Ball held at the chest.
KEEPER_HOLD = pose(Torso=(5, 0, 0), UpperArmL=(-35, 0, 10), LowerArmL=(-95, 0, 0),
                   UpperArmR=(-35, 0, -10), LowerArmR=(-95, 0, 0))


def dive_right(high):
    """A dive to the keeper's right: hips thrown sideways, body rolled over, arms reaching."""
    up = 1.0 if high else 0.0
    push = pose((0.06, -0.06, 0), Torso=(10, 0, -10), Head=(-10, 0, 0),
                UpperLegL=(-30, 0, -5), LowerLegL=(50, 0, 0),
                UpperLegR=(-20, 0, 25), LowerLegR=(40, 0, 0),
                UpperArmL=(-60, 0, -20), UpperArmR=(-60, 0, 40),
                LowerArmL=(-30, 0, 0), LowerArmR=(-20, 0, 0))
    flight = pose((0.28, 0.14 * up - 0.16 * (1 - up), 0),
                  Hips=(0, 0, -(65 if high else 78)), Torso=(0, 0, -8), Head=(0, 0, -10),
                  UpperLegL=(0, 0, -15), LowerLegL=(10, 0, 0),
                  UpperLegR=(0, 0, 5), LowerLegR=(5, 0, 0),
                  UpperArmL=(-172, 0, 5), LowerArmL=(0, 0, 0),
                  UpperArmR=(-172, 0, -5), LowerArmR=(0, 0, 0))
    landed = pose((0.3, -0.3, 0), Hips=(0, 0, -88), Torso=(0, 0, -4),
                  UpperLegL=(-15, 0, -10), LowerLegL=(25, 0, 0),
                  UpperLegR=(-5, 0, 0), LowerLegR=(10, 0, 0),
                  UpperArmL=(-165, 0, 10), UpperArmR=(-160, 0, 0),
                  LowerArmL=(-10, 0, 0), LowerArmR=(-15, 0, 0))
    rising = pose((0.12, -0.16, 0), Hips=(0, 0, -35), Torso=(25, 0, 0),
                  UpperLegL=(-60, 0, -10), LowerLegL=(90, 0, 0),
                  UpperLegR=(-30, 0, 10), LowerLegR=(70, 0, 0),
                  UpperArmL=(-40, 0, -30), UpperArmR=(-20, 0, 50),
                  LowerArmL=(-30, 0, 0), LowerArmR=(-20, 0, 0))
    return [(0.0, KEEPER_READY), (0.18, push), (0.5, flight), (0.72, landed), (0.95, landed),
            (1.2, rising)]


def build():
    clips = []
    add = lambda *a: clips.append(clip(*a))

    # Field players -------------------------------------------------------------------
    add("rest", 2.0, True, [(0.0, STAND), (1.0, BREATHE)])
    add("running", 0.7, True, run_cycle(0.7, 10, 38, 0.02))
    add("running_ball", 0.7, True, run_cycle(0.7, 15, 30, 0.015))
    crouch = pose((0, -0.04, 0), Torso=(24, 0, 0), Head=(-16, 0, 0),
                  UpperLegL=(15, 0, 0), LowerLegL=(45, 0, 0), UpperLegR=(-30, 0, 0),
                  LowerLegR=(45, 0, 0), UpperArmL=(-25, 0, -10), UpperArmR=(25, 0, 10),
                  LowerArmL=(-60, 0, 0), LowerArmR=(-50, 0, 0))
    add("starting", 0.4, False, [(0.0, STAND), (0.15, crouch), (0.4, stride(10, 38, 0.02))])
    add("starting_ball", 0.5, False, [(0.0, STAND), (0.2, crouch), (0.5, stride(15, 30, 0.015))])

    # The pass leaves the foot at a tenth of the clip: it starts wound up.
    w, c, f = kick(35, -25, -45, 25, 5, 10)
    add("pass", 0.6, False, [(0.0, w), (0.07, c), (0.22, f), (0.6, STAND)])
    w, c, f = kick(65, -30, -85, 40, 12, 18, hop=0.03)
    add("shoot", 0.8, False, [(0.0, STAND), (0.1, w), (0.17, c), (0.34, f), (0.55, f), (0.8, STAND)])
    # Saque de esquina: run-up, kick at half the clip.
    w, c, f = kick(55, -30, -75, 35, 10, 15)
    add("saque_esquina", 0.8, False, [(0.0, stride(10, 25, 0.01)), (0.25, w), (0.4, c), (0.58, f),
                                      (0.8, STAND)])
    volley_up = pose((0, 0.02, 0), Hips=(0, 0, 25), Torso=(-10, 15, 5), Head=(10, 0, -10),
                     UpperLegR=(-80, 0, 35), LowerLegR=(10, 0, 0),
                     UpperLegL=(0, 0, 5), LowerLegL=(20, 0, 0),
                     UpperArmL=(-20, 0, -70), UpperArmR=(0, 0, 40),
                     LowerArmL=(-20, 0, 0), LowerArmR=(-30, 0, 0))
    w, _, _ = kick(50, -20, -60, 35, 10, 10)
    add("strike_forward", 0.8, False, [(0.0, STAND), (0.15, w), (0.35, volley_up), (0.5, volley_up),
                                       (0.8, STAND)])

    head_crouch = pose((0, -0.07, 0), Torso=(20, 0, 0), Head=(-10, 0, 0),
                       UpperLegL=(-35, 0, 0), LowerLegL=(70, 0, 0),
                       UpperLegR=(-35, 0, 0), LowerLegR=(70, 0, 0),
                       UpperArmL=(30, 0, -10), UpperArmR=(30, 0, 10),
                       LowerArmL=(-30, 0, 0), LowerArmR=(-30, 0, 0))
    head_air = pose((0, 0.16, 0), Torso=(-18, 0, 0), Head=(-25, 0, 0),
                    UpperLegL=(10, 0, 0), LowerLegL=(60, 0, 0),
                    UpperLegR=(-15, 0, 0), LowerLegR=(40, 0, 0),
                    UpperArmL=(-70, 0, -45), UpperArmR=(-70, 0, 45),
                    LowerArmL=(-40, 0, 0), LowerArmR=(-40, 0, 0))
    head_hit = pose((0, 0.13, 0.03), Torso=(28, 0, 0), Head=(32, 0, 0),
                    UpperLegL=(20, 0, 0), LowerLegL=(50, 0, 0),
                    UpperLegR=(10, 0, 0), LowerLegR=(45, 0, 0),
                    UpperArmL=(20, 0, -40), UpperArmR=(20, 0, 40),
                    LowerArmL=(-30, 0, 0), LowerArmR=(-30, 0, 0))
    add("heading_fullscale", 0.9, False, [(0.0, STAND), (0.12, head_crouch), (0.32, head_air),
                                          (0.5, head_hit), (0.72, head_crouch), (0.9, STAND)])

    hop_a = pose((0, 0.03, 0), Torso=(-8, 0, 0), UpperLegL=(15, 0, 0), LowerLegL=(30, 0, 0),
                 UpperLegR=(-10, 0, 0), LowerLegR=(25, 0, 0),
                 UpperArmL=(-15, 0, -15), UpperArmR=(-15, 0, 15),
                 LowerArmL=(-40, 0, 0), LowerArmR=(-40, 0, 0))
    hop_b = pose((0, -0.02, 0), Torso=(-4, 0, 0), UpperLegL=(-10, 0, 0), LowerLegL=(25, 0, 0),
                 UpperLegR=(20, 0, 0), LowerLegR=(35, 0, 0),
                 UpperArmL=(-10, 0, -12), UpperArmR=(-10, 0, 12),
                 LowerArmL=(-40, 0, 0), LowerArmR=(-40, 0, 0))
    add("jump_backwards_bucle", 0.6, False, [(0.0, STAND), (0.15, hop_a), (0.3, hop_b),
                                             (0.45, hop_a), (0.6, STAND)])
    add("backwards", 0.8, False, [(0.0, STAND), (0.2, hop_a), (0.4, hop_b), (0.6, hop_a),
                                  (0.8, STAND)])

    shoulder = pose((0, -0.04, 0), Torso=(30, -20, 20), Head=(-20, 10, 0),
                    UpperLegR=(-40, 0, 0), LowerLegR=(30, 0, 0),
                    UpperLegL=(25, 0, 0), LowerLegL=(40, 0, 0),
                    UpperArmL=(-30, 0, -45), UpperArmR=(20, 0, 60),
                    LowerArmL=(-50, 0, 0), LowerArmR=(-30, 0, 0))
    add("fight", 0.8, False, [(0.0, STAND), (0.2, shoulder), (0.45, mirror(shoulder)),
                              (0.65, shoulder), (0.8, STAND)])

    def turn_clip(yaw_from, step):
        lean = pose((0, -0.05, 0), Hips=(0, yaw_from, 0), Torso=(20, -25, 15),
                    UpperLegL=(-40, 0, -15), LowerLegL=(50, 0, 0),
                    UpperLegR=(20, 0, 10), LowerLegR=(40, 0, 0),
                    UpperArmL=(-20, 0, -50), UpperArmR=(20, 0, 45),
                    LowerArmL=(-40, 0, 0), LowerArmR=(-40, 0, 0))
        mid = pose((0, -0.03, 0), Hips=(0, yaw_from * 0.4, 0), Torso=(15, -10, 10),
                   UpperLegL=(10, 0, 0), LowerLegL=(40, 0, 0),
                   UpperLegR=(-step, 0, 0), LowerLegR=(20, 0, 0),
                   UpperArmL=(-10, 0, -40), UpperArmR=(10, 0, 40),
                   LowerArmL=(-50, 0, 0), LowerArmR=(-50, 0, 0))
        return lean, mid

    lean, mid = turn_clip(-60, 40)
    add("compas", 0.9, False, [(0.0, STAND), (0.2, lean), (0.55, mid), (0.75, stride(12, 30, 0.015)),
                               (0.9, stride(12, 30, 0.015))])
    lean, mid = turn_clip(-90, 45)
    add("turn", 0.7, False, [(0.0, stride(12, 30, 0.02)), (0.2, lean), (0.45, mid),
                             (0.7, stride(12, 30, 0.015))])
    brake = pose((0, -0.06, 0), Torso=(-15, 0, 0), Head=(10, 0, 0),
                 UpperLegR=(-45, 0, 0), LowerLegR=(15, 0, 0),
                 UpperLegL=(10, 0, 0), LowerLegL=(60, 0, 0),
                 UpperArmL=(-40, 0, -30), UpperArmR=(-40, 0, 30),
                 LowerArmL=(-30, 0, 0), LowerArmR=(-30, 0, 0))
    add("runToTurn", 0.6, False, [(0.0, stride(12, 35, 0.02)), (0.2, brake), (0.45, brake),
                                  (0.6, STAND)])

    def lean_turn(side):  # side +1 turns right
        p = pose((0, -0.02, 0), Hips=(0, 25 * side, -12 * side), Torso=(12, 10 * side, -8 * side),
                 UpperLegR=(-30, 0, 0), LowerLegR=(20, 0, 0),
                 UpperLegL=(25, 0, 0), LowerLegL=(50, 0, 0),
                 UpperArmL=(-25, 0, -25), UpperArmR=(25, 0, 25),
                 LowerArmL=(-60, 0, 0), LowerArmR=(-50, 0, 0))
        return [(0.0, stride(12, 30, 0.015)), (0.2, p), (0.4, p),
                (0.6, stride(12, 30, 0.015))]

    add("RightTurn", 0.6, False, lean_turn(+1))
    add("LeftTurn", 0.6, False, lean_turn(-1))
    add("forward_right", 0.6, False, lean_turn(+1))
    add("forward_left", 0.6, False, lean_turn(-1))

    slide = pose((0, -0.3, 0.05), Hips=(-15, 0, 0), Torso=(-35, 0, 0), Head=(25, 0, 0),
                 UpperLegR=(-80, 0, 0), LowerLegR=(0, 0, 0),
                 UpperLegL=(-45, 0, 0), LowerLegL=(95, 0, 0),
                 UpperArmL=(20, 0, -55), UpperArmR=(25, 0, 50),
                 LowerArmL=(-20, 0, 0), LowerArmR=(-20, 0, 0))
    drop = pose((0, -0.15, 0), Torso=(10, 0, 0),
                UpperLegR=(-50, 0, 0), LowerLegR=(10, 0, 0),
                UpperLegL=(20, 0, 0), LowerLegL=(80, 0, 0),
                UpperArmL=(0, 0, -40), UpperArmR=(10, 0, 40),
                LowerArmL=(-30, 0, 0), LowerArmR=(-30, 0, 0))
    add("tackle", 0.9, False, [(0.0, stride(12, 35, 0.02)), (0.12, drop), (0.25, slide),
                               (0.62, slide), (0.8, drop), (0.9, STAND)])
    poke = pose((0, -0.08, 0.03), Torso=(20, 10, 0),
                UpperLegR=(-55, 0, 10), LowerLegR=(10, 0, 0),
                UpperLegL=(-15, 0, 0), LowerLegL=(50, 0, 0),
                UpperArmL=(-20, 0, -40), UpperArmR=(20, 0, 35),
                LowerArmL=(-30, 0, 0), LowerArmR=(-30, 0, 0))
    add("tackle2_sm", 0.9, False, [(0.0, STAND), (0.25, poke), (0.55, poke), (0.9, STAND)])

    trip = pose((0, -0.05, 0.04), Torso=(45, 0, 0), Head=(-30, 0, 0),
                UpperLegR=(30, 0, 0), LowerLegR=(70, 0, 0),
                UpperLegL=(-20, 0, 0), LowerLegL=(30, 0, 0),
                UpperArmL=(-80, 0, -30), UpperArmR=(-80, 0, 30),
                LowerArmL=(-10, 0, 0), LowerArmR=(-10, 0, 0))
    add("stumble", 1.0, False, [(0.0, stride(12, 35, 0.02)), (0.2, trip), (0.45, mirror(trip)),
                                (0.7, stride(15, 30, 0.02)), (1.0, STAND)])

    def spun(y):
        p = passing(14, 0.015)
        p["rot"]["Hips"] = [0, y, 0]
        p["rot"]["UpperArmL"] = [-20, 0, -55]
        p["rot"]["UpperArmR"] = [-20, 0, 55]
        return p

    # Euler angles interpolate without wrapping: the spin keeps -360 to its end.
    out = stride(12, 30, 0.015)
    out["rot"]["Hips"] = [0, -360, 0]
    add("spin2", 1.0, False, [(0.0, stride(12, 30, 0.015)), (0.15, spun(-20)), (0.35, spun(-140)),
                              (0.55, spun(-260)), (0.75, spun(-360)), (1.0, out)])

    block = pose((0, -0.08, 0), Torso=(25, 0, 0), Head=(-20, 0, 0),
                 UpperLegL=(-30, 0, -20), LowerLegL=(50, 0, 0),
                 UpperLegR=(-30, 0, 20), LowerLegR=(50, 0, 0),
                 UpperArmL=(-20, 0, -70), UpperArmR=(-20, 0, 70),
                 LowerArmL=(-20, 0, 0), LowerArmR=(-20, 0, 0))
    add("ne_sau", 0.8, False, [(0.0, STAND), (0.2, block), (0.6, block), (0.8, STAND)])

    # Throw-in: the held pose at 0.1 s has the ball behind the head, released at half.
    behind = pose((0, -0.01, 0), Torso=(-18, 0, 0), Head=(-15, 0, 0),
                  UpperLegL=(-15, 0, 0), LowerLegL=(10, 0, 0), UpperLegR=(15, 0, 0),
                  UpperArmL=(-195, 0, 8), LowerArmL=(-70, 0, 0),
                  UpperArmR=(-195, 0, -8), LowerArmR=(-70, 0, 0))
    over = pose((0, -0.02, 0.02), Torso=(12, 0, 0), Head=(5, 0, 0),
                UpperLegL=(-20, 0, 0), LowerLegL=(15, 0, 0), UpperLegR=(20, 0, 0),
                UpperArmL=(-160, 0, 6), LowerArmL=(-10, 0, 0),
                UpperArmR=(-160, 0, -6), LowerArmR=(-10, 0, 0))
    after = pose((0, -0.03, 0.03), Torso=(22, 0, 0), Head=(5, 0, 0),
                 UpperLegL=(-20, 0, 0), LowerLegL=(15, 0, 0), UpperLegR=(20, 0, 0),
                 UpperArmL=(-95, 0, 6), LowerArmL=(-5, 0, 0),
                 UpperArmR=(-95, 0, -6), LowerArmR=(-5, 0, 0))
    add("saque_banda", 1.4, False, [(0.0, behind), (0.35, behind), (0.7, over), (0.95, after),
                                    (1.4, STAND)])

    # Goalkeepers ------------------------------------------------------------------------
    add("goalkeeper_rest", 2.0, True, [(0.0, KEEPER_READY), (1.0, KEEPER_SWAY)])
    scoop = pose((0, -0.12, 0), Torso=(60, 0, 0), Head=(-35, 0, 0),
                 UpperLegL=(-40, 0, -10), LowerLegL=(70, 0, 0),
                 UpperLegR=(-40, 0, 10), LowerLegR=(70, 0, 0),
                 UpperArmL=(-50, 0, 8), LowerArmL=(-20, 0, 0),
                 UpperArmR=(-50, 0, -8), LowerArmR=(-20, 0, 0))
    add("goalkeeper_get_ball_front", 0.6, False, [(0.0, KEEPER_READY), (0.3, scoop), (0.6, scoop)])
    tuck = pose((0, -0.06, 0), Torso=(35, 0, 0), Head=(-20, 0, 0),
                UpperLegL=(-30, 0, -5), LowerLegL=(50, 0, 0),
                UpperLegR=(-30, 0, 5), LowerLegR=(50, 0, 0),
                UpperArmL=(-40, 0, 12), LowerArmL=(-100, 0, 0),
                UpperArmR=(-40, 0, -12), LowerArmR=(-100, 0, 0))
    add("goalkeeper_catch_ball", 0.8, False, [(0.0, scoop), (0.35, tuck), (0.8, KEEPER_HOLD)])
    windup = pose((0, 0, -0.02), Torso=(-10, -25, 0), Head=(0, 20, 0),
                  UpperLegL=(-25, 0, 0), LowerLegL=(10, 0, 0), UpperLegR=(15, 0, 0),
                  UpperArmL=(-80, 0, -10), LowerArmL=(-20, 0, 0),
                  UpperArmR=(-160, 0, 20), LowerArmR=(-80, 0, 0))
    release = pose((0, -0.02, 0.03), Torso=(15, 10, 0), Head=(5, 0, 0),
                   UpperLegL=(-30, 0, 0), LowerLegL=(15, 0, 0), UpperLegR=(20, 0, 0),
                   UpperArmL=(-30, 0, -20), LowerArmL=(-20, 0, 0),
                   UpperArmR=(-130, 0, 0), LowerArmR=(-5, 0, 0))
    follow = pose((0, -0.03, 0.04), Torso=(28, 15, 0), Head=(0, 0, 0),
                  UpperLegL=(-30, 0, 0), LowerLegL=(20, 0, 0), UpperLegR=(25, 0, 0),
                  UpperArmL=(10, 0, -20), LowerArmL=(-20, 0, 0),
                  UpperArmR=(-55, 0, 0), LowerArmR=(-5, 0, 0))
    # The ball leaves the hand past 0.65 of the clip (0.78 s).
    add("goalkeeper_throw_out", 1.2, False, [(0.0, KEEPER_HOLD), (0.55, windup), (0.78, release),
                                             (0.95, follow), (1.2, STAND)])
    right_up = dive_right(True)
    right_down = dive_right(False)
    add("goalkeeper_clear_right_up", 1.2, False, right_up)
    add("goalkeeper_clear_left_up", 1.2, False, [(t, mirror(p)) for t, p in right_up])
    add("goalkeeper_clear_right_down", 1.2, False, right_down)
    add("goalkeeper_clear_left_down", 1.2, False, [(t, mirror(p)) for t, p in right_down])
    return clips


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "assets", "clips.json")
    clips = build()
    with open(out, "w") as f:
        f.write('{\n  "format": 1,\n  "clips": [\n')
        f.write(",\n".join("    " + json.dumps(c, separators=(",", ":")) for c in clips))
        f.write("\n  ]\n}\n")
    print(f"{len(clips)} clips -> {os.path.relpath(out)}")


if __name__ == "__main__":
    main()
