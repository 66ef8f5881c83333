SELECT B.ItemID, B.WarehouseID, B.QtyOnHand, I.ItemNo, I.ItemDescription, W.WarehouseName,I.ItemTypeID
FROM IBalance B
LEFT OUTER JOIN Item I ON B.ItemID = I.ItemID
LEFT OUTER JOIN Warehse W ON B.WarehouseID = W.WarehouseID
ORDER BY I.ItemNo, W.WarehouseName
