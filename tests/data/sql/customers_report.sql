SELECT * FROM Customer
ORDER BY CustomerNo
