SELECT * FROM CIAdjust
WHERE Posted = false
