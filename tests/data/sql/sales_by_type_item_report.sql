SELECT D.Quantity, D.ItemID, D.UnitPrice, I.GLYear, I.GLPeriod, I.CustomerID, I.ExchangeRate, It.ItemNo, It.ItemDescription, It.ItemTypeID, T.TypeName, C.SalesmanID
FROM ARInvDet D LEFT OUTER JOIN ARInv I ON D.ARInvoiceID = I.ARInvoiceID
LEFT OUTER JOIN Item It on D.ItemID = It.ItemID
LEFT OUTER JOIN ItemType T ON It.ItemTypeID = T.ItemTypeID
LEFT OUTER JOIN Customer C on I.CustomerID = C.CustomerID
WHERE (I.Posted = true) AND (I.GLYear = 2000) AND (I.GLPeriod <= 12)
ORDER BY T.TypeName, It.ItemNo
