SELECT D.Quantity, D.ItemID, D.UnitPrice, I.GLYear, I.GLPeriod, I.CustomerID, I.ExchangeRate, It.ItemTypeID, C.CustomerName, C.CustomerNo, C.SalesmanID, C.CustomerTypeID, T.TypeName
FROM ARInvDet D LEFT OUTER JOIN ARInv I ON D.ARInvoiceID = I.ARInvoiceID
LEFT OUTER JOIN Item It on D.ItemID = It.ItemID
LEFT OUTER JOIN Customer C on I.CustomerID = C.CustomerID
LEFT OUTER JOIN CusType T ON C.CustomerTypeID = T.CustomerTypeID
WHERE (I.Posted = true) AND (I.GLYear = 2000) AND (I.GLPeriod <= 12)
ORDER BY T.TypeName, C.CustomerName, I.CustomerID
