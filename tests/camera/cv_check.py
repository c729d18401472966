#!/usr/bin/env python3
"""Stock OpenCV beside the program's camera code, for tst_cameramanager.

  cv_check.py read FILE             prints the 15 keys of a calibration file as JSON
  cv_check.py calibrate W H DIR     detects a W x H chessboard in DIR/*.png and
                                    prints rms, camera matrix and coefficients
"""
import glob
import json
import sys

import cv2
import numpy as np


def read(path):
    fs = cv2.FileStorage(path, cv2.FILE_STORAGE_READ)
    out = {}
    root = fs.root()
    for key in root.keys():
        node = fs.getNode(key)
        if node.isSeq():
            out[key] = [node.at(i).real() for i in range(node.size())]
        elif node.isMap():
            out[key] = node.mat().tolist()
        elif node.isInt():
            out[key] = int(node.real())
        else:
            out[key] = node.real()
    out["__order__"] = list(root.keys())
    fs.release()
    print(json.dumps(out))


def calibrate(w, h, square, folder):
    obj = np.zeros((w * h, 3), np.float32)
    obj[:, :2] = np.mgrid[0:w, 0:h].T.reshape(-1, 2) * square
    objects, images, size = [], [], None
    for path in sorted(glob.glob(folder + "/*.png")):
        img = cv2.imread(path)
        size = (img.shape[1], img.shape[0])
        gray = cv2.equalizeHist(cv2.cvtColor(img, cv2.COLOR_BGR2GRAY))
        flags = cv2.CALIB_CB_ADAPTIVE_THRESH | cv2.CALIB_CB_NORMALIZE_IMAGE | cv2.CALIB_CB_FAST_CHECK
        found, corners = cv2.findChessboardCorners(gray, (w, h), flags=flags)
        if not found:
            continue
        corners = cv2.cornerSubPix(gray, corners, (11, 11), (-1, -1),
                                   (cv2.TERM_CRITERIA_COUNT | cv2.TERM_CRITERIA_EPS, 40, 0.01))
        objects.append(obj)
        images.append(corners)
    flags = cv2.CALIB_RATIONAL_MODEL | cv2.CALIB_THIN_PRISM_MODEL
    criteria = (cv2.TERM_CRITERIA_COUNT | cv2.TERM_CRITERIA_EPS, 30, np.finfo(float).eps)
    rms, k, d, _, _ = cv2.calibrateCamera(objects, images, size, None, np.zeros((12, 1)),
                                          flags=flags, criteria=criteria)
    print(json.dumps({"views": len(objects), "rms": rms, "matrix": k.flatten().tolist(),
                      "coeffs": d.flatten().tolist()}))


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        calibrate(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), sys.argv[5])
