SELECT * FROM Warehse
ORDER BY WarehouseName
