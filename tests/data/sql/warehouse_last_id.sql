SELECT max(WarehouseID) FROM Warehse
