SELECT * FROM IAdjust
WHERE Posted = false
