SELECT * FROM JV
WHERE Posted = false
