SELECT B.ItemID, B.CustomerID, B.QtyOnHand, I.ItemNo, I.ItemDescription, C.CustomerName
FROM CIBalance B
LEFT OUTER JOIN Item I ON B.ItemID = I.ItemID
LEFT OUTER JOIN Customer C ON B.CustomerID = C.CustomerID
ORDER BY I.ItemNo, C.CustomerName
