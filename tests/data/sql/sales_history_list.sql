SELECT D.ARInvoiceID, D.Seq, D.Quantity, D.ItemID, D.UnitPrice, D.JobID, D.TaskID, I.GLYear, I.GLPeriod, I.InvoiceDate, I.InvoiceNo, I.CustomerID, I.ExchangeRate, It.ItemNo, It.ItemDescription, It.ItemTypeID, C.CustomerName
FROM ARInvDet D LEFT OUTER JOIN ARInv I ON D.ARInvoiceID = I.ARInvoiceID
LEFT OUTER JOIN Item It on D.ItemID = It.ItemID
LEFT OUTER JOIN Customer C on I.CustomerID = C.CustomerID
WHERE I.Posted = true
ORDER BY I.GLYear DESC, I.GLPeriod DESC, I.InvoiceDate DESC, I.InvoiceNo DESC, D.Seq
